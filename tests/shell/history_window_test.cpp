// The window with its history: a second run of a site says what the first found
// and which way each figure moved; the audit names new partners and lost link
// backs; the history window draws a figure over the runs.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "history/history_store.h"
#include "link_pages.h"
#include "run_window.h"
#include "shell/figure_controls.h"
#include "shell/history_window.h"
#include "shell/links_tab.h"
#include "shell/run_history.h"
#include "shell/trend_arrow.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

using namespace tolvera;

class HistoryWindowTest : public QObject, public test::RunWindow {
    Q_OBJECT
private:
    QLineEdit *box(FigureId id) const { return form->findChild<QLineEdit *>(controlOf(id)); }

    void runKeyword(const std::string &site, const QString &keyword) {
        test::typeInto(form->overview().Edit1, QString::fromStdString(site));
        test::typeInto(form->overview().TXTGJ1, keyword);
        QTest::mouseClick(form->overview().BitBtn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->overviewTab().progress() >= 100 &&
                                     form->overview().BitBtn2->isEnabled(),
                                 kSettleLimitMs);
        settle();
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void aSecondRunSaysWhatTheFirstFoundAndWhichWayItMoved() {
        const std::string site = web->siteAddress("moving.localhost");
        runSite(site);
        const FigureId baidu = figureOf(CQ_BAIDU_SITE);
        const QString first = box(baidu)->text();
        QVERIFY(!box(baidu)->toolTip().contains("上次")); // no earlier run
        QCOMPARE(shownTrend(box(baidu)), Trend::None);
        QVERIFY(form->runHistory().flush());

        web->shiftBaiduCounts(1204);
        runSite(site);
        QCOMPARE(box(baidu)->text().toLongLong(), first.toLongLong() + 1204); // the text as ever
        // The previous run is read off the window's thread: its word may come last.
        QTRY_VERIFY_WITH_TIMEOUT(box(baidu)->toolTip().contains("上次 "), 10'000);
        const QString tip = box(baidu)->toolTip();
        QVERIFY2(tip.contains("上次 ") && tip.endsWith("（+1,204）"), qPrintable(tip));
        QCOMPARE(shownTrend(box(baidu)), Trend::Better);
        // A figure that held has its line and no arrow.
        QCOMPARE(shownTrend(box(figureOf(CQ_GOOGLE_SITE))), Trend::None);
        QVERIFY(box(figureOf(CQ_GOOGLE_SITE))->toolTip().contains("上次 "));

        web->shiftBaiduCounts(-5000);
        runSite(site);
        QTRY_COMPARE_WITH_TIMEOUT(shownTrend(box(baidu)), Trend::Worse, 10'000);
    }

    void aKeywordThatClimbedPointsUp() {
        const std::string site = web->siteAddress("climbing.localhost");
        web->rankSite("shoes", site, 8, 0);
        runKeyword(site, "shoes");
        QVERIFY(form->runHistory().flush());
        web->rankSite("shoes", site, 3, 40);
        runKeyword(site, "shoes");
        QTRY_COMPARE_WITH_TIMEOUT(shownTrend(form->overview().TXTBDPH1), Trend::Better, 10'000);
        QVERIFY(form->overview().TXTBDPH1->toolTip().endsWith("（上升 5 位）"));
        QCOMPARE(shownTrend(form->overview().TXTGGPH1), Trend::Better);
        QVERIFY(form->overview().TXTGGPH1->toolTip().endsWith("（进入前 100）"));
    }

    void theAuditNamesNewPartnersAndLostLinkBacks() {
        using fakeweb::FriendSite;
        const std::string audited = "partners.localhost";
        fakeweb::installLinkAudit(*web, audited,
                                  {FriendSite{"keeps.localhost"}, FriendSite{"drops.localhost"},
                                   FriendSite{"leaves.localhost"}});
        // A link back in doubt for its robots.txt was read all the same: losing it counts.
        web->setRobotsTxt("drops.localhost", fakeweb::Reply{503, "busy", "text/plain"});
        runAudit(web->siteAddress(audited));
        QVERIFY(form->runHistory().flush());

        FriendSite dropped{"drops.localhost"};
        dropped.linksBack = false;
        fakeweb::installLinkAudit(
            *web, audited,
            {FriendSite{"keeps.localhost"}, dropped, FriendSite{"arrives.localhost"}});
        runAudit(web->siteAddress(audited));
        const QTableWidget *grid = form->links().StringGrid1;
        const auto rowOf = [grid](const QString &host) {
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, kHostColumn)->text().startsWith(host))
                    return row;
            return -1;
        };
        const int arrived = rowOf("arrives.localhost");
        const int drops = rowOf("drops.localhost");
        const int keeps = rowOf("keeps.localhost");
        QVERIFY(arrived >= 0 && drops >= 0 && keeps >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(grid->item(arrived, kHostColumn)->toolTip().contains("新增"),
                                 10'000);
        QVERIFY(!grid->item(arrived, kHostColumn)->data(Qt::DecorationRole).isNull());
        QCOMPARE(grid->item(drops, kLinkBackColumn)->text(), QString("无")); // the text as ever
        QVERIFY(grid->item(drops, kLinkBackColumn)->toolTip().contains("上次为 有"));
        QVERIFY(!grid->item(keeps, kHostColumn)->toolTip().contains("新增"));
        QVERIFY(grid->item(keeps, kLinkBackColumn)->data(Qt::DecorationRole).isNull());
        const QString gone = form->links().labels[0]->toolTip();
        QVERIFY2(gone.contains("少了 1 个") && gone.contains("leaves.localhost"), qPrintable(gone));
    }

    void theHistoryWindowDrawsTheRunsWithAFailureAsAGap() {
        const std::string site = web->siteAddress("curve.localhost");
        runSite(site);
        web->server(EP_BAIDU).setFault([](fakeweb::Reply &reply) {
            reply.status = 503;
            reply.body = "busy";
        });
        runSite(site);
        web->server(EP_BAIDU).setFault({});
        web->shiftBaiduCounts(10);
        runSite(site);
        QVERIFY(form->runHistory().flush());

        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        HistoryWindow *history = form->historyWindow();
        QVERIFY(history);
        QVERIFY(history->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), 10'000);
        const std::vector<SeriesPoint> &series = history->series();
        QCOMPARE(int(series.size()), 3);
        QVERIFY(series[0].value && series[2].value);
        QCOMPARE(series[1].value, std::nullopt);
        QCOMPARE(*series[2].value - *series[0].value, 10.0);
        const auto *runs = history->findChild<QTableWidget *>("historyRuns");
        QCOMPARE(runs->rowCount(), 3);
        QCOMPARE(history->exportRows().size(), 4);
        history->showFigure(FigureId::BaiduPosition);
        QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), 10'000);
        QVERIFY(history->series().empty()); // no keyword run of the site
        QCOMPARE(runs->rowCount(), 0);      // only the runs that hold the figure
    }

    // A store this program cannot use: the window says so once, without blocking,
    // and every run still fills the window.
    void aStoreThatCannotBeUsedIsSaidOnceAndTheWindowGoesOn() {
        form.reset();
        QTemporaryDir folder;
        // A folder where the file should be: no database can be opened there.
        QVERIFY(QDir().mkpath(historyFile(folder.path())));
        form = std::make_unique<TForm1>(TForm1::Options{false, settingsDir->path(), folder.path()});
        form->show();
        const auto boxes = [] {
            int shown = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                    shown += box->text().contains("历史记录") ? 1 : 0;
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(boxes(), 1, 10'000);
        QVERIFY(!QApplication::activeModalWidget()); // the window is not held up
        runSite(web->siteAddress("nohistory.localhost"));
        runSite(web->siteAddress("nohistory.localhost"));
        QVERIFY(form->runHistory().flush());
        QCoreApplication::processEvents();
        QCOMPARE(boxes(), 1);
        QVERIFY(!form->overview().Edit2->text().isEmpty());
        QVERIFY(!form->overview().counts[0][0]->toolTip().contains("上次"));
    }

    // Closing the window mid-run keeps the run, as stopped, with what it had.
    void aRunCutShortByTheWindowsCloseIsKeptAsStopped() {
        const std::string site = web->siteAddress("cut.localhost");
        web->server(EP_BAIDU).hold("site:");
        test::typeInto(form->overview().Edit1, QString::fromStdString(site));
        QTest::mouseClick(form->overview().BitBtn1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->overview().Edit3->text().isEmpty(), kSettleLimitMs);
        const QString file = form->runHistory().file();
        form.reset(); // writes what the window still holds before it goes
        web->server(EP_BAIDU).release("site:");
        settle();

        HistoryStore store(file);
        const std::vector<StoredRun> runs = store.runsOf(QString::fromStdString(site));
        QCOMPARE(int(runs.size()), 1);
        const RunRecord &run = runs.front().record;
        QCOMPARE(run.end, RunEnd::Stopped);
        QVERIFY(run.figure(FigureId::Title) && !run.figure(FigureId::Title)->text.isEmpty());
        QVERIFY(!run.figure(figureOf(CQ_BAIDU_SITE))); // still waiting when the window went
    }

    // The window never reads on its own thread: while the history's writer waits for
    // another program's write lock, the history window shows at once, says it is
    // reading, and fills once the writer has written what came before the question.
    void theHistoryWindowShowsAtOnceWhileTheWriterWaits() {
        const std::string site = web->siteAddress("waiting.localhost");
        runSite(site);
        QVERIFY(form->runHistory().flush());
        HistoryWindow *history = nullptr;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(form->runHistory().file());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY(hold.exec("BEGIN IMMEDIATE"));
            RunRecord later = startRecord(RunKind::Site, QString::fromStdString(site), {},
                                          QDateTime::currentDateTimeUtc());
            FigureValue &count = later.figures[figureOf(CQ_BAIDU_SITE)];
            count.text = "5";
            count.hasText = true;
            count.number = 5;
            endRecord(later, RunEnd::Ended, later.started.addSecs(3));
            form->runHistory().record(std::make_shared<const RunRecord>(later));

            test::typeInto(form->overview().Edit1, QString::fromStdString(site));
            QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
            history = form->historyWindow();
            QVERIFY(history && history->isVisible());
            QVERIFY(history->isLoading()); // asked of the writer, which waits
            QVERIFY(history->findChild<QLabel *>("historyHeading")->text().contains("正在读取"));
            QVERIFY(hold.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("another program");
        QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), 15'000);
        QCOMPARE(int(history->series().size()), 2); // the waiting run is in it
        QCOMPARE(history->series().back().value, std::optional<double>(5));
    }

    void aSiteWithoutHistorySaysSo() {
        test::typeInto(form->overview().Edit1, "never.example");
        form->showHistory();
        QVERIFY(form->historyWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!form->historyWindow()->isLoading(), 10'000);
        QVERIFY(form->historyWindow()
                    ->findChild<QLabel *>("historyHeading")
                    ->text()
                    .endsWith("还没有历史记录"));
    }
};

TOLVERA_GUI_TEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
