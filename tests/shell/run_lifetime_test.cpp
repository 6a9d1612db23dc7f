// Runs over their whole life in the real window: stopped mid-fetch and started
// again on both tabs at once, and started on a system that runs out of threads.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "linkaudit/audit_run.h"
#include "records/run_record.h"
#include "run_window.h"
#include "runs/worker_threads.h"
#include "shell/figure_controls.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_figures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace tolvera;
using fakeweb::FriendSite;

namespace {

// Upper bound for every wait on a run's progress or end, passed to QTRY_VERIFY_WITH_TIMEOUT.
constexpr int kRunLimitMs = 30'000;

} // namespace

class RunLifetimeTest : public QObject, test::RunWindow {
    Q_OBJECT

    const OverviewControls &o() const { return form->overview(); }
    const LinkControls &l() const { return form->links(); }
    QTabWidget *pages() const { return form->findChild<QTabWidget *>("RzPageControl1"); }
    // A cell with no item reads as an empty string, so a missing item fails the comparison by
    // value instead of through a null pointer.
    QString cell(int row, int column) const {
        const QTableWidgetItem *item = l().StringGrid1->item(row, column);
        return item ? item->text() : QString();
    }

    static void waitForTicks(QTimer *timer, int ticks) {
        int seen = 0;
        const QMetaObject::Connection counting =
            QObject::connect(timer, &QTimer::timeout, [&seen] { ++seen; });
        QTRY_VERIFY(seen >= ticks);
        QObject::disconnect(counting);
    }

    // Every endpoint holds the requests whose target contains the text.
    void holdServices(const std::string &part, bool hold) {
        // The cast relies on the endpoints being numbered 0 to kEndpointCount - 1.
        for (int e = 0; e < kEndpointCount; ++e) {
            fakeweb::FakeWeb &server = web->server(static_cast<Endpoint>(e));
            hold ? server.hold(part) : server.release(part);
        }
    }

    // Both BitBtn1 and BitBtn2 are clicked, so the two overview runs for the same domain and
    // keyword are in flight together.
    void startOverviewRuns(const std::string &domain, const QString &keyword) {
        pages()->setCurrentIndex(0);
        test::typeInto(o().Edit1, QString::fromStdString(domain));
        test::typeInto(o().TXTGJ1, keyword);
        QTest::mouseClick(o().BitBtn1, Qt::LeftButton);
        QTest::mouseClick(o().BitBtn2, Qt::LeftButton);
    }

    void startAudit(const std::string &address) {
        pages()->setCurrentIndex(1);
        test::typeInto(l().Edit8, QString::fromStdString(address));
        QTest::mouseClick(l().Button4, Qt::LeftButton);
    }

    void expectOverviewOf(const std::string &domain, const char *baidu, const char *google) {
        QCOMPARE(form->findChild<QLineEdit *>("Edit2")->text(),
                 QString::fromStdString("http://" + domain));
        for (int engine = 0; engine < 5; ++engine)
            for (int row = 0; row < 6; ++row)
                QCOMPARE(o().counts[engine][row]->text(), test::expectedCount(engine, row, domain));
        QCOMPARE(form->findChild<QLineEdit *>("Edit6")->text(),
                 QString::number(fakeweb::simulatedAlexaRank(domain)));
        QCOMPARE(o().TXTBDPH1->text(), QString(baidu));
        QCOMPARE(o().TXTGGPH1->text(), QString(google));
    }

    // Grid row r is expected to show hosts[r] paired with sites[r], so both vectors must be as
    // long as the grid and in its row order; labels[0] must show the row count.
    void expectAuditOf(const std::string &audited, const std::vector<std::string> &hosts,
                       const std::vector<FriendSite> &sites) {
        QCOMPARE(l().StringGrid1->rowCount(), int(hosts.size()));
        for (int r = 0; r < int(hosts.size()); ++r)
            for (int column = 0; column < kAuditColumns; ++column)
                QCOMPARE(cell(r, column), test::expectedRow(hosts[r], sites[r]).column(column, r));
        QCOMPARE(l().labels[0]->text(), QString::number(hosts.size()));
        QCOMPARE(l().labels[2]->text(),
                 test::expectedCount(1, 0, web->siteAddress(audited))); // its Google count
        QCOMPARE(l().RzProgressBar2->value(), 100);
    }

private slots:
    void init() { open(); }

    void cleanup() { close(); }

    void stoppedRunsStartedAgainShowOnlyTheNewestFigures() {
        const std::string oldSite = web->siteAddress("oldsite.localhost");
        const std::string newSite = web->siteAddress("newsite.localhost");
        // newkw ranks the new site at 21 and 22, which is why the rank boxes must read "21" and
        // "22" at the end; the old pair 3 and 4 must never show.
        web->rankSite("oldkw", oldSite, 3, 4);
        web->rankSite("newkw", newSite, 21, 22);
        const std::vector<FriendSite> oldFriends = {{"oldf1.localhost", true, 2},
                                                    {"oldf2.localhost", false, 5}};
        const std::vector<FriendSite> newFriends = {{"newf1.localhost", true, 4}};
        fakeweb::installLinkAudit(*web, "oldaudit.localhost", oldFriends);
        const auto newHosts = fakeweb::installLinkAudit(*web, "newaudit.localhost", newFriends);

        holdServices("old", true); // every query about the old names waits mid-fetch
        startOverviewRuns(oldSite, "oldkw");
        startAudit(web->siteAddress("oldaudit.localhost"));
        // Waits until the held requests are really in flight, with at least four queries on the
        // Google endpoint, before checking that every start button is disabled.
        QTRY_VERIFY_WITH_TIMEOUT(web->server(EP_GOOGLE_HK).requests().size() >= 4, kRunLimitMs);
        QVERIFY(!o().BitBtn1->isEnabled() && !o().BitBtn2->isEnabled());
        QVERIFY(!l().Button4->isEnabled());

        // Button5 stops the audit; after switching back to the first tab, Button3 stops the
        // overview runs. The start buttons come back only once both stops have taken effect.
        QTest::mouseClick(l().Button5, Qt::LeftButton);
        pages()->setCurrentIndex(0);
        QTest::mouseClick(o().Button3, Qt::LeftButton);
        QTRY_VERIFY(o().BitBtn1->isEnabled() && o().BitBtn2->isEnabled() &&
                    l().Button4->isEnabled()); // one tick of each timer

        startOverviewRuns(newSite, "newkw");
        startAudit(web->siteAddress("newaudit.localhost"));
        // The new runs must finish while the old requests are still held, so every new figure is
        // already shown before the old workers are let go.
        QTRY_VERIFY_WITH_TIMEOUT(form->overviewTab().progress() >= 100 &&
                                     o().BitBtn1->isEnabled() && l().Button4->isEnabled() &&
                                     !l().labels[2]->text().isEmpty(),
                                 kRunLimitMs);
        holdServices("old", false); // the old workers go on, and deliver into the new runs
        // Waits for the released old workers to end and for their deliveries to be processed, so
        // the checks below also see anything they wrote over the new figures.
        settle();

        expectOverviewOf(newSite, "21", "22");
        expectAuditOf("newaudit.localhost", newHosts, newFriends);
        // The bar must still read exactly 100 after the stopped runs' late deliveries.
        QCOMPARE(o().RzProgressBar1->value(), 100);
    }

    // A system out of threads: every worker that cannot start says so in its fields,
    // as this machine's shortage, and the run still ends.
    void aSiteRunWhoseFifthWorkerCannotStart() {
        const std::string domain = web->siteAddress("few.localhost");
        {
            // Only four thread starts succeed while the limit is alive; it is scoped so the later
            // waits run without it.
            const ThreadStartLimit limit(4);
            test::typeInto(o().Edit1, QString::fromStdString(domain));
            // The click must produce no message, even though most workers fail to start.
            QCOMPARE(test::clickForMessage(o().BitBtn1), QString());
            QCOMPARE(limit.asked(), 17); // every worker was asked for
        }
        // The run must still end, and BitBtn1 come back, even though every worker past the fourth
        // failed to start.
        QTRY_VERIFY_WITH_TIMEOUT(o().BitBtn1->isEnabled(), kRunLimitMs);
        settle();
        QCOMPARE(form->overviewTab().progress(), 100);
        QCOMPARE(form->findChild<QLineEdit *>("Edit2")->text(),
                 QString::fromStdString("http://" + domain));
        QCOMPARE(form->findChild<QLineEdit *>("Edit6")->text(),
                 QString::number(fakeweb::simulatedAlexaRank(domain)));
        // The picture still arrives, so the fields checked below failed from the shortage and not
        // from the run itself.
        QVERIFY(!o().Image1->pixmap().isNull());
        const auto *edit7 = form->findChild<QLineEdit *>("Edit7"); // the 5th's
        QCOMPARE(edit7->text(), QString());
        QVERIFY(edit7->toolTip().startsWith("本机资源不足"));
        // Only the first two count rows of each engine are expected to carry the shortage tool
        // tip.
        for (int engine = 0; engine < 5; ++engine)
            for (int row = 0; row < 2; ++row)
                QVERIFY2(o().counts[engine][row]->toolTip().startsWith("本机资源不足"),
                         qPrintable(o().counts[engine][row]->objectName()));
    }

    // The own-site workers start first, outside the rows' queue; a row for which no
    // thread can be made, with no other row left to wait for, is this machine's
    // shortage: it keeps "...", says why, and counts as ended.
    void anAuditWhoseThirdRowCannotStart() {
        const std::vector<FriendSite> sites = {{"r1.localhost", true, 1},
                                               {"r2.localhost", true, 2},
                                               {"r3.localhost", false, 3},
                                               {"r4.localhost", true, 4}};
        const auto hosts = fakeweb::installLinkAudit(*web, "rows.localhost", sites);
        {
            // The starter thread, the six own-site workers, then two row workers.
            const ThreadStartLimit limit(1 + 6 + 2);
            pages()->setCurrentIndex(1);
            test::typeInto(l().Edit8, QString::fromStdString(web->siteAddress("rows.localhost")));
            QCOMPARE(test::clickForMessage(l().Button4), QString());
            // The bar must reach 100 while the limit is still in force, so the run ends without
            // waiting for the rows that never started.
            QTRY_VERIFY_WITH_TIMEOUT(l().RzProgressBar2->value() == 100, kRunLimitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(l().Button4->isEnabled(), kRunLimitMs);
        settle();
        // The first two rows got threads under the limit of nine, so their link column must match
        // the expected row.
        for (int r = 0; r < 2; ++r)
            QCOMPARE(cell(r, 6), test::expectedRow(hosts[r], sites[r]).links);
        // Rows 2 and 3 never got a thread; columns 2 to 8 must keep kWaiting and carry the
        // shortage tool tip.
        for (int r = 2; r < 4; ++r)
            for (int column = 2; column < 9; ++column) {
                QCOMPARE(cell(r, column), kWaiting);
                QVERIFY(l().StringGrid1->item(r, column)->toolTip().startsWith("本机资源不足"));
            }
        // labels[2] to labels[7] hold the six own-site figures, one for each own-site worker
        // allowed by the limit.
        for (int n = 3; n <= 8; ++n) // the own-site figures all came
            QVERIFY2(!l().labels[n - 1]->text().isEmpty(), qPrintable(QString::number(n)));
    }
};

TOLVERA_GUI_TEST_MAIN(RunLifetimeTest)
#include "run_lifetime_test.moc"
