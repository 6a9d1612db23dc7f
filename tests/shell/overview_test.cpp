// The site overview tab driven as a user drives it: type, click, wait for the
// bar, read the fields. Every service is the simulated web on 127.0.0.1.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "queries/count_queries.h"
#include "rank_pages.h"
#include "rank_services.h"
#include "run_window.h"
#include "runs/worker_threads.h"
#include "shell/launchers.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_figures.h"
#include "simulated_web.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QtTest>
#include <set>

using namespace tolvera;

namespace {

// Upper bound for each wait on a run, in milliseconds: a run that has not ended within 20 seconds
// fails the wait rather than holding the test open.
constexpr int kRunLimitMs = 20'000;

} // namespace

// Drives the overview tab of the window that RunWindow opens in init and closes in cleanup. The
// catcher records each address the code asks the desktop to open, so launchers are checked by what
// they would open.
class OverviewTest : public QObject, test::RunWindow {
    Q_OBJECT

    test::UrlCatcher catcher;

    // Goes through form on each call, so it always reaches the current window's controls.
    const OverviewControls &c() const { return form->overview(); }
    // Looks up a QLineEdit among all of the form's descendants by object name. It serves the boxes
    // the controls struct does not expose by member.
    QLineEdit *box(const char *name) const { return form->findChild<QLineEdit *>(name); }
    int progress() const { return form->overviewTab().progress(); }

    // Registers a 200 home page for the name, whose title is the name plus a fixed suffix in
    // UTF-8. It returns the address the simulated web gives that site, and tests use that address
    // as the domain, so the expected figures are derived from the very string that was typed.
    std::string site(const char *name) {
        web->setHomePage(name, fakeweb::Reply{200, fakeweb::homePage(std::string(name) + " 首页"),
                                              "text/html; charset=utf-8"});
        return web->siteAddress(name);
    }

    // A run counts as ended only when progress has reached 100 and both run buttons are enabled
    // again. Progress alone could reach 100 before the buttons come back.
    void waitForRunEnd() {
        QTRY_VERIFY_WITH_TIMEOUT(
            progress() >= 100 && c().BitBtn1->isEnabled() && c().BitBtn2->isEnabled(), kRunLimitMs);
    }

    // Types the domain key by key as a user would, starts the site run, and blocks until the run
    // ends, so the checks that follow see final figures.
    void runSite(const std::string &domain) {
        test::typeInto(c().Edit1, QString::fromStdString(domain));
        QTest::mouseClick(c().BitBtn1, Qt::LeftButton);
        waitForRunEnd();
    }

    void expectSiteFigures(const std::string &domain, const QString &title) {
        QCOMPARE(box("Edit2")->text(), QString::fromStdString("http://" + domain));
        QCOMPARE(box("Edit3")->text(), title);
        QCOMPARE(box("Edit6")->text(), QString::number(fakeweb::simulatedAlexaRank(domain)));
        QCOMPARE(box("Edit7")->text(), QString::number(fakeweb::simulatedChinaRank(domain)));
        QCOMPARE(box("Edit4")->text(), QString::number(fakeweb::simulatedPageRank(domain)));
        QCOMPARE(c().Edit5->text(), QString::number(fakeweb::simulatedSogouRating(domain)));
        for (int engine = 0; engine < 5; ++engine)
            for (int row = 0; row < 6; ++row)
                QCOMPARE(c().counts[engine][row]->text(), test::expectedCount(engine, row, domain));
        QVERIFY(!c().Image1->pixmap().isNull());
    }

private slots:

    // The caught addresses are cleared after the window opens, so each test counts only what it
    // caused itself.
    void init() {
        open();
        catcher.opened.clear();
    }

    void cleanup() { close(); }

    void aRunFillsEveryFigureOfTheTrimmedDomain() {
        const std::string domain = site("shop.localhost");
        // Distinct figures in every cell, so that a crossed wire shows.
        std::set<QString> counts;
        for (int engine = 0; engine < 5; ++engine)
            for (int row = 0; row < 2; ++row)
                counts.insert(test::expectedCount(engine, row, domain));
        // Five engines times the first two rows make 10 cells. A set of size 10 proves that no two
        // expected values coincide there.
        QCOMPARE(counts.size(), std::size_t(10));

        // The domain is padded with two blanks before and one after. The run must trim them, since
        // every figure check compares against the bare domain.
        runSite("  " + domain + " ");
        QCOMPARE(progress(), 100);
        QCOMPARE(c().RzProgressBar1->value(), 100);
        // siteStop 0 means no stop is pending once a run has gone to its end.
        QCOMPARE(form->overviewTab().siteStop(), std::uint8_t(0));
        expectSiteFigures(domain, QString::fromStdString("shop.localhost 首页"));
        QCOMPARE(c().Image1->pixmap().size(),
                 QSize(fakeweb::kThumbnailWidth, fakeweb::kThumbnailHeight));
        // The settings keep the address exactly as typed, blanks included, even though the queries
        // use the trimmed form.
        QCOMPARE(form->settings().read("address"), QString::fromStdString("  " + domain + " "));
        // A %20 in any request target at the EP_BAIDU server would mean the untrimmed text reached
        // a query.
        for (const auto &request : web->server(EP_BAIDU).requests())
            QVERIFY(request.target.find("%20") == std::string::npos);
    }

    // Four inputs, each of which must be refused: empty, blanks only, and the placeholder both
    // bare and padded. The padded row shows that the placeholder is compared after trimming.
    void blankOrPlaceholderStartsNothing_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("placeholder") << "请输入要查询的网址";
        QTest::newRow("placeholder with blanks") << " 请输入要查询的网址  ";
    }
    // Two result boxes are seeded with marker values first; a refused input must leave them as
    // they were, write no settings file and start no worker thread.
    void blankOrPlaceholderStartsNothing() {
        QFETCH(QString, input);
        box("TXTBD3")->setText("4711");
        box("TXTBDPH1")->setText("3");
        c().Edit1->setText(input);
        // clickForMessage clicks and returns the text of the message box that appears. Afterwards
        // the focus returns to Edit1 and the button stays enabled for another try.
        QCOMPARE(test::clickForMessage(c().BitBtn1), QString("请输入要查询的网址~~"));
        QCOMPARE(form->focusWidget(), c().Edit1);
        QVERIFY(c().BitBtn1->isEnabled());
        QCOMPARE(box("TXTBD3")->text(), QString("4711"));
        QCOMPARE(box("TXTBDPH1")->text(), QString("3"));
        QVERIFY(!QFile::exists(form->settings().path()));
        QCOMPARE(runningThreads(), 0);
        // The keyword ranking asks for the site first.
        c().TXTGJ1->setText("seo");
        QCOMPARE(test::clickForMessage(c().BitBtn2), QString("请输入要查询的网址~~"));
        QVERIFY(!QFile::exists(form->settings().path()));
    }

    void aStopBeforeTheNextTickLeavesOnlyTheTitle() {
        const std::string domain = site("stopped.localhost");
        form->Timer1()->stop(); // the tick comes when the test says
        // Pressing Button3 before any run sets siteStop to 1, so the next run starts with a stop
        // already pending.
        QTest::mouseClick(c().Button3, Qt::LeftButton);
        QCOMPARE(form->overviewTab().siteStop(), std::uint8_t(1));
        test::typeInto(c().Edit1, QString::fromStdString(domain));
        QTest::mouseClick(c().BitBtn1, Qt::LeftButton);
        // While a site run is going, only BitBtn1 is disabled; the keyword button stays usable.
        QVERIFY(!c().BitBtn1->isEnabled());
        QVERIFY(c().BitBtn2->isEnabled());
        // settle lets pending deliveries land while Timer1 is held, so whatever shows afterwards
        // arrived without a tick.
        settle();
        QCOMPARE(box("Edit3")->text(), QString("stopped.localhost 首页"));
        QCOMPARE(progress(), 9);
        for (const char *name : {"Edit2", "Edit4", "Edit6", "Edit7", "TXTBD1", "TXTYD2"})
            QCOMPARE(box(name)->text(), QString());
        QVERIFY(c().Image1->pixmap().isNull());

        // Once the timer runs again, the run ends on the pending stop. The button returns,
        // siteStop goes back to 0, and progress gains nothing past 9.
        form->Timer1()->start();
        QTRY_VERIFY(c().BitBtn1->isEnabled());
        QCOMPARE(form->overviewTab().siteStop(), std::uint8_t(0));
        QCOMPARE(progress(), 9);
    }

    void aSecondRunKeepsTheWindowCellsUntilOverwritten() {
        const std::string first = site("first.localhost");
        const std::string second = site("second.localhost");
        runSite(first);
        // A 300 ms delay on the second site's EP_BAIDU replies holds its count cells back long
        // enough to see the first site's values still in place.
        web->server(EP_BAIDU).setLatencyFor("second.localhost", std::chrono::milliseconds(300));
        test::typeInto(c().Edit1, QString::fromStdString(second));
        QTest::mouseClick(c().BitBtn1, Qt::LeftButton);
        // Starting the run clears the first count cell, the address box and the thumbnail at once.
        // Rows 2 to 5 of engine 0 keep the first run's counts.
        QCOMPARE(box("TXTBD1")->text(), QString());
        QCOMPARE(box("Edit2")->text(), QString());
        QVERIFY(c().Image1->pixmap().isNull());
        for (int row = 2; row < 6; ++row)
            QCOMPARE(c().counts[0][row]->text(), test::expectedCount(0, row, first));
        // The day cell turns to the second site's only after its indexed-pages cell.
        QTRY_COMPARE_WITH_TIMEOUT(box("TXTBD1")->text(), test::expectedCount(0, 0, second),
                                  kRunLimitMs);
        // When TXTBD1 has turned to the second site, TXTBD6 (row 5) still holds the first site's
        // count, so cells are overwritten one at a time rather than cleared together.
        QCOMPARE(box("TXTBD6")->text(), test::expectedCount(0, 5, first));
        waitForRunEnd();
        expectSiteFigures(second, "second.localhost 首页");
    }

    void aSupersededRunDeliversNothingAStoppedOneGoesOn() {
        const std::string slow = site("slow.localhost");
        const std::string fast = site("fast.localhost");
        // Two queries for the slow site are held at the EP_BAIDU server and answered only on
        // release, which fixes the moment each of their cells can arrive.
        fakeweb::FakeWeb &baidu = web->server(EP_BAIDU);
        baidu.hold("domain:slow.localhost");
        baidu.hold("site:slow.localhost");

        // A stopped run with no newer run keeps delivering.
        test::typeInto(c().Edit1, QString::fromStdString(slow));
        QTest::mouseClick(c().BitBtn1, Qt::LeftButton);
        // Every worker past its stop test: all done but the two held at Baidu.
        QTRY_COMPARE_WITH_TIMEOUT(progress(), 90, kRunLimitMs);
        QTRY_COMPARE(baidu.requests().size(), std::size_t(2));
        // The stop comes only after both held requests have reached the server. It ends the run
        // for the buttons but cannot cancel fetches that are already out.
        QTest::mouseClick(c().Button3, Qt::LeftButton);
        QTRY_VERIFY(c().BitBtn1->isEnabled());
        // TXTBD2, row 1 of engine 0, is filled by the held domain: query, so it stays empty until
        // that query is released.
        QCOMPARE(box("TXTBD2")->text(), QString());
        baidu.release("domain:slow.localhost");
        QTRY_COMPARE_WITH_TIMEOUT(box("TXTBD2")->text(), test::expectedCount(0, 1, slow),
                                  kRunLimitMs);
        QTRY_COMPARE(progress(), 95); // all but the held Baidu worker

        // A newer site run supersedes it: the old run's late cells and share are dropped.
        runSite(fast);
        // The last held query is released only after the newer run has finished. Progress must
        // stay exactly at 100, and the fast site's figures must be untouched.
        baidu.release("site:slow.localhost");
        settle();
        QCOMPARE(progress(), 100);
        expectSiteFigures(fast, "fast.localhost 首页");
    }

    void theKeywordRankingFindsTheSiteOnBothEngines() {
        const std::string domain = site("tea.localhost");
        // Places the site at 7 and 12 for keyword seo on the two engines, the values TXTBDPH1 and
        // TXTGGPH1 must then show.
        web->rankSite("seo", domain, 7, 12);
        c().Edit1->setText(QString::fromStdString(domain));
        // The keyword is typed with blanks. The query works on the trimmed word, while the
        // settings keep gjz as typed.
        test::typeInto(c().TXTGJ1, " seo ");
        QTest::mouseClick(c().BitBtn2, Qt::LeftButton);
        // During a keyword run only BitBtn2 is disabled.
        QVERIFY(!c().BitBtn2->isEnabled());
        QVERIFY(c().BitBtn1->isEnabled());
        waitForRunEnd();
        QCOMPARE(box("TXTBDPH1")->text(), QString("7"));
        QCOMPARE(box("TXTGGPH1")->text(), QString("12")); // green lines without "k" skipped
        QCOMPARE(form->settings().read("gjz"), QString(" seo "));

        // A keyword where the site is not among the 100, and an engine that is down.
        setEndpoint(EP_GOOGLE_HK, "http://127.0.0.1:1");
        test::typeInto(c().TXTGJ1, "tea");
        QTest::mouseClick(c().BitBtn2, Qt::LeftButton);
        // A new keyword run clears the old position at once. A later 0 means the site was not
        // among the results, which is distinct from the empty box of a run still going.
        QCOMPARE(box("TXTBDPH1")->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(box("TXTGGPH1")->text(), QString("can not get"), kRunLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(box("TXTBDPH1")->text(), QString("0"), kRunLimitMs);
        waitForRunEnd();
    }

    void theKeywordRankingNeedsAKeyword() {
        c().Edit1->setText("a.cn");
        // The keyword placeholder padded with blanks counts as no keyword. Edit1 holds a valid
        // site, so the refusal comes from the keyword check alone.
        c().TXTGJ1->setText(" 请输入关键字 ");
        QCOMPARE(test::clickForMessage(c().BitBtn2), QString("请输入要查询的关键词~~"));
        QCOMPARE(form->focusWidget(), c().TXTGJ1);
        QVERIFY(!QFile::exists(form->settings().path()));
        QVERIFY(c().BitBtn2->isEnabled());
    }

    void everyLauncherOpensItsPageForTheTextInEdit1() {
        const QString domain = "www.example.com";
        // Edit1 carries a leading blank and a trailing tab, so each launcher must trim both before
        // it builds its address.
        c().Edit1->setText(" " + domain + "\t");
        // launcherControls names every clickable launcher, and launcherAddress gives the page each
        // one should open for the domain.
        for (const QString &name : launcherControls()) {
            catcher.opened.clear();
            QTest::mouseClick(form->findChild<QWidget *>(name), Qt::LeftButton);
            QCOMPARE(catcher.opened.size(), 1);
            const QString expected = *launcherAddress(name, domain);
            QCOMPARE(catcher.opened.front(),
                     QUrl(name == "Image1" ? "http://" + expected : expected));
            // Each launcher also shows a pointing-hand cursor.
            QCOMPARE(form->findChild<QWidget *>(name)->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void launchersOpenOnlyWebAddresses() {
        // An empty Edit1 opens nothing from Image1 but still opens a site: query with an empty
        // site. A host with a port passes, and an upper-case HTTPS scheme passes lower-cased.
        // javascript: and file: addresses open nothing. The placeholder text is not filtered out
        // by a launcher.
        const struct {
            QString edit1;
            const char *control;
            QString expected; // empty: nothing opened
        } cases[] = {
            {"", "Image1", ""},
            {"", "TXTBD1", endpoint(EP_BAIDU) + "/s?wd=site:"},
            {"shop.localhost:8080", "Image1", "http://shop.localhost:8080"},
            {"HTTPS://a.cn", "Image1", "https://a.cn"},
            {"javascript:alert(1)", "Image1", ""},
            {"file:///etc/passwd", "Image1", ""},
            {"请输入要查询的网址", "TXTGG1",
             endpoint(EP_GOOGLE_HK) + "/search?hl=zh-CN&q=site:请输入要查询的网址"},
        };
        // Each case sets Edit1, clicks one control, and expects either exactly one address or
        // none.
        for (const auto &cs : cases) {
            catcher.opened.clear();
            c().Edit1->setText(cs.edit1);
            QTest::mouseClick(form->findChild<QWidget *>(cs.control), Qt::LeftButton);
            if (cs.expected.isEmpty()) {
                // On failure, QVERIFY2 prints the Edit1 text, which names the failing case.
                QVERIFY2(catcher.opened.isEmpty(), qPrintable(cs.edit1));
            } else {
                QCOMPARE(catcher.opened.size(), 1);
                QCOMPARE(catcher.opened.front(), QUrl(cs.expected));
            }
        }
    }

    void closingTheWindowMidRunTouchesNothingAfter() {
        const std::string domain = site("closing.localhost");
        // A 200 ms latency on every server keeps the workers of both runs fetching when the window
        // goes away.
        web->setLatency(std::chrono::milliseconds(200));
        test::typeInto(c().Edit1, QString::fromStdString(domain));
        QTest::mouseClick(c().BitBtn1, Qt::LeftButton);
        test::typeInto(c().TXTGJ1, "seo");
        QTest::mouseClick(c().BitBtn2, Qt::LeftButton);
        // A site run and a keyword run are both under way, so the close meets live workers.
        QVERIFY(runningThreads() > 0);
        // The test passes if nothing crashes once the window is closed and destroyed while those
        // workers finish.
        form->close();
        form.reset(); // every worker is still fetching
        settle();     // their deliveries land in a closed channel
    }
};

TOLVERA_GUI_TEST_MAIN(OverviewTest)
#include "overview_test.moc"
