#pragma once

#include "gui_helpers.h"
#include "runs/worker_threads.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_web.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tolvera::test {

// The window as the run tests drive it: a fresh simulated web, settings folder and
// window for every test function. A test class derives from it and calls open()
// in init() and close() in cleanup().
class RunWindow {
protected:
    static constexpr int kSettleLimitMs = 60'000;

    std::unique_ptr<fakeweb::SimulatedWeb> web;
    std::unique_ptr<QTemporaryDir> settingsDir; // a fresh settings file for every test
    std::unique_ptr<TForm1> form;

    // Shown and active, with the vendor panes' loads over: from here on every
    // thread is a run's.
    void open(int tab = 0, const fakeweb::FakeWeb::Options &webOptions = {}) {
        web = std::make_unique<fakeweb::SimulatedWeb>(webOptions);
        settingsDir = std::make_unique<QTemporaryDir>();
        form = std::make_unique<TForm1>(TForm1::Options{false, settingsDir->path()});
        form->findChild<QTabWidget *>("RzPageControl1")->setCurrentIndex(tab);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        settle();
        QApplication::setActiveWindow(form.get());
    }

    // The window first, then every worker it left, then the web they talk to.
    void close() {
        form.reset();
        settle();
        web.reset();
    }

    // Types the site into the overview's box, presses 查询 and waits for the run's end.
    void runSite(const std::string &domain) {
        test::typeInto(form->overview().Edit1, QString::fromStdString(domain));
        QTest::mouseClick(form->overview().BitBtn1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->overviewTab().progress() >= 100 &&
                                     form->overview().BitBtn1->isEnabled(),
                                 kSettleLimitMs);
        settle();
    }

    // The same on the friend-link tab; it ends when robots.txt, read after the bar
    // has moved on, has been read too.
    void runAudit(const std::string &site) {
        form->findChild<QTabWidget *>("RzPageControl1")->setCurrentIndex(1);
        test::typeInto(form->links().Edit8, QString::fromStdString(site));
        QTest::mouseClick(form->links().Button4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->links().RzProgressBar2->value() == 100 &&
                                     form->links().Button4->isEnabled(),
                                 kSettleLimitMs);
        settle();
    }

    // Until every worker of every run has ended and its deliveries are in.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(runningThreads() == 0, kSettleLimitMs);
        QCoreApplication::processEvents();
    }
};

} // namespace tolvera::test
