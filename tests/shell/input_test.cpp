// Placeholders of the three input boxes and the Enter key.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>

using tolvera::TForm1;

// Each test gets a fresh TForm1 from init, built with the temporary documents folder and destroyed
// in cleanup, so no focus, text or placeholder state carries from one test to the next.
class InputTest : public QObject {
    Q_OBJECT

    QTemporaryDir documents;
    std::unique_ptr<TForm1> form;

    QLineEdit *box(const QString &name) { return form->findChild<QLineEdit *>(name); }
    // Focus changes can arrive late from the window system, so this waits until the application
    // reports the widget as focused; QTRY_COMPARE fails the test if that never happens.
    void focusOn(QWidget *w) {
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

private slots:
    // The window must be exposed and active before any test starts, or clicks, key presses and
    // focus changes would not reach its boxes.
    void init() {
        form = std::make_unique<TForm1>(TForm1::Options{false, documents.path()});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
    }
    void cleanup() { form.reset(); }

    // Each row names a box, the placeholder it shows while empty, and the tab page it sits on (0
    // for the overview, 1 for the links tab), so the box is visible before it is clicked.
    void clickClearsAndLeavingEmptyRestores_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("page");
        QTest::newRow("Edit1") << "Edit1"
                               << "请输入要查询的网址" << 0;
        QTest::newRow("TXTGJ1") << "TXTGJ1"
                                << "请输入关键字" << 0;
        QTest::newRow("Edit8") << "Edit8"
                               << "请输入要查询的网址" << 1;
    }
    // A click clears the placeholder. Text of spaces only still counts as blank, so leaving the
    // box brings the hint back. Real text is kept as typed, spaces included, and a later click
    // leaves it alone.
    void clickClearsAndLeavingEmptyRestores() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(int, page);
        form->findChild<QTabWidget *>("RzPageControl1")->setCurrentIndex(page);
        QLineEdit *edit = box(name);
        QTRY_VERIFY(edit->isVisible());
        QVERIFY(form->showsPlaceholder(edit));

        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(edit->text(), QString());
        QTest::keyClicks(edit, "   ");
        // Focus moves to a button on the box's own page, so the box loses focus the way a user
        // would make it.
        focusOn(name == "Edit8" ? static_cast<QWidget *>(form->links().Button4)
                                : static_cast<QWidget *>(form->overview().BitBtn1));
        QCOMPARE(edit->text(), hint); // left blank: the placeholder is back

        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, " seo ");
        focusOn(name == "Edit8" ? static_cast<QWidget *>(form->links().Button5)
                                : static_cast<QWidget *>(form->overview().Button3));
        QCOMPARE(edit->text(), QString(" seo ")); // an input stays as typed
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(edit->text(), QString(" seo ")); // a click never clears an input
        QVERIFY(!form->showsPlaceholder(edit));
    }

    // Unlike a mouse click, moving in with Tab keeps the placeholder text and its placeholder
    // state.
    void keyboardFocusAloneKeepsThePlaceholder() {
        QLineEdit *edit = box("Edit1");
        focusOn(form->overview().counts[0][0]); // TXTBD1, the stop before Edit1
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QString("请输入要查询的网址"));
        QVERIFY(form->showsPlaceholder(edit));
    }

    // Out to another window to copy an address and back: the box is as the user left
    // it, and the paste goes in alone.
    void aWindowSwitchKeepsTheBoxReadyForAPaste() {
        QLineEdit *edit = box("Edit1");
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QString());
        // A second top-level window takes activation from the form. The empty box must stay empty
        // while the form is inactive and get focus back when the form is active again.
        QWidget browser;
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QApplication::setActiveWindow(&browser);
        QTRY_VERIFY(!form->isActiveWindow());
        QCOMPARE(edit->text(), QString());

        QApplication::setActiveWindow(form.get());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // The clipboard is set only after the form is active again, and Ctrl+V must leave exactly
        // the pasted address in the box.
        QGuiApplication::clipboard()->setText("www.example.com");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("www.example.com"));
        focusOn(form->overview().BitBtn1);
        QCOMPARE(edit->text(), QString("www.example.com"));
    }

    // A paste replaces the placeholder, by the keys or by the box's own menu, whose
    // opening takes the focus for a moment.
    void aPasteReplacesThePlaceholder() {
        QLineEdit *edit = box("Edit1");
        QGuiApplication::clipboard()->setText("www.example.com");
        focusOn(edit); // as the Tab key moves in: the placeholder stays
        QVERIFY(form->showsPlaceholder(edit));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("www.example.com"));

        edit->clear();
        focusOn(form->overview().BitBtn1);
        QVERIFY(form->showsPlaceholder(edit));
        // A real right click presses the button before the context menu event arrives. The menu is
        // then read from the active popup widget.
        QTest::mousePress(edit, Qt::RightButton, {}, QPoint(4, 4));
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(4, 4),
                               edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &open);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().startsWith("&Paste"))
                paste = action;
        // The paste action must be enabled, which needs text on the clipboard. The mouse release
        // after the menu closes ends the press started above.
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();
        QTest::mouseRelease(edit, Qt::RightButton, {}, QPoint(4, 4));
        QCOMPARE(edit->text(), QString("www.example.com"));
    }

    // Each row gives the starting widget, the object name that should have focus next, and the
    // key. Return and keypad Enter are both covered.
    void enterMovesToTheNextControlAndStartsNothing_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("key");
        QTest::newRow("Edit1 Return") << "Edit1"
                                      << "BitBtn1" << int(Qt::Key_Return);
        QTest::newRow("BitBtn1 Enter") << "BitBtn1"
                                       << "Button3" << int(Qt::Key_Enter);
        QTest::newRow("TXTGJ1 Return") << "TXTGJ1"
                                       << "BitBtn2" << int(Qt::Key_Return);
        QTest::newRow("BitBtn2 Return") << "BitBtn2"
                                        << "TXTBD2" << int(Qt::Key_Return);
        QTest::newRow("TXTYD1 Enter") << "TXTYD1"
                                      << "TXTGGPH1" << int(Qt::Key_Enter);
    }
    void enterMovesToTheNextControlAndStartsNothing() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, key);
        // The counter sees clicks from every PictureButton. These connections go away when the
        // form is destroyed in cleanup.
        int presses = 0;
        for (auto *button : form->findChildren<tolvera::PictureButton *>())
            connect(button, &QAbstractButton::clicked, this, [&] { ++presses; });
        QWidget *start = form->findChild<QWidget *>(from);
        focusOn(start);
        QTest::keyClick(start, Qt::Key(key));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
        QCOMPARE(presses, 0);
        // Space still presses a focused button: only Enter is taken. (A query button
        // then asks for the address the placeholder stands for.)
        if (auto *button = qobject_cast<tolvera::PictureButton *>(QApplication::focusWidget())) {
            // The press runs inside messageShownBy, as elsewhere in these tests where an action
            // brings up a message box. The count then shows that Space, unlike Enter, clicks the
            // button.
            tolvera::test::messageShownBy([button] { QTest::keyClick(button, Qt::Key_Space); });
            QCOMPARE(presses, 1);
        }
    }

    // Keys other than Enter reach the box as usual: typed letters appear and focus stays in the
    // box.
    void enterLeavesOtherKeysAlone() {
        QLineEdit *edit = box("TXTGJ1");
        QTest::mouseClick(edit, Qt::LeftButton);
        focusOn(edit);
        QTest::keyClicks(edit, "ab");
        QCOMPARE(edit->text(), QString("ab"));
        QCOMPARE(QApplication::focusWidget(), edit);
    }
};

// The whole run, QApplication included, happens inside a HermeticHome, so the form never reads or
// writes the real user's files.
TOLVERA_GUI_TEST_MAIN(InputTest)
#include "input_test.moc"
