// An audit of hundreds of links in a process that may open only 256 files: the
// rows wait their turn instead of running the process out of descriptors, and no
// linked site is blamed for a shortage of this machine. The simulated web runs in
// a process of its own, so that every descriptor counted here is the window's.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "linkaudit/audit_run.h"
#include "records/run_record.h"
#include "runs/worker_threads.h"
#include "shell/figure_controls.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simweb_process.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

using namespace tolvera;

namespace {

// More links than the open-file limit below, so the audit cannot give every link its own
// connection at the same time.
constexpr int kLinks = 300;
constexpr rlim_t kOpenFiles = 256;
// Shared by both waits below.
constexpr int kRunLimitMs = 120'000;

} // namespace

class DescriptorLimitTest : public QObject {
    Q_OBJECT

private slots:
    void anAuditUnderALowLimitFillsEveryRow() {
        // Runs the simulated web in a child process, so its sockets do not count against this
        // process's lowered limit.
        QProcess server;
        // --friends makes the audited page link to kLinks sites, and the 20 ms latency keeps each
        // connection open for longer.
        const QString site = fakeweb::startSimulatedWebProcess(
            server, QStringLiteral(SIMWEB_SERVER),
            {"--latency", "20", "--friends", QString::number(kLinks)});
        // An empty address means the server never started.
        QVERIFY(!site.isEmpty());
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit lowered = saved;
        // Only the soft limit is lowered, and never above the hard limit, which setrlimit would
        // refuse.
        lowered.rlim_cur = std::min(kOpenFiles, saved.rlim_max);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        // Puts the saved limit back on every way out of this slot, including an early return from
        // a failed check.
        const auto restore = qScopeGuard([&saved] { setrlimit(RLIMIT_NOFILE, &saved); });

        QTemporaryDir settings;
        {
            TForm1 form({false, settings.path()});
            // Index 1 is the page that holds the link controls used below.
            form.findChild<QTabWidget *>("RzPageControl1")->setCurrentIndex(1);
            form.show();
            const LinkControls &l = form.links();
            test::typeInto(l.Edit8, site);
            QTest::mouseClick(l.Button4, Qt::LeftButton);
            // The run is over only when the bar shows 100 and the button can be clicked again.
            QTRY_VERIFY_WITH_TIMEOUT(l.RzProgressBar2->value() == 100 && l.Button4->isEnabled(),
                                     kRunLimitMs);
            // Waits for every worker thread to end, so none is still running when the form is
            // destroyed.
            QTRY_VERIFY_WITH_TIMEOUT(runningThreads() == 0, kRunLimitMs);
            // Delivers the updates the threads queued, so the grid is complete before it is read.
            QCoreApplication::processEvents();

            QCOMPARE(l.StringGrid1->rowCount(), kLinks);
            for (int row = 0; row < kLinks; ++row)
                for (int column = kGoogleColumn; column < kAuditColumns; ++column) {
                    const QTableWidgetItem *cell = l.StringGrid1->item(row, column);
                    QVERIFY2(
                        cell && cell->text() != kWaiting,
                        qPrintable(QString("row %1 column %2 never came").arg(row).arg(column)));
                    // A tooltip blaming the connection, a missing server, the network or the
                    // machine's own resources would mean the descriptor shortage was reported as
                    // the linked site's failure.
                    for (const char *blame :
                         {"无法连接服务器", "找不到服务器", "网络错误", "本机资源不足"})
                        QVERIFY2(!cell->toolTip().contains(QString::fromUtf8(blame)),
                                 qPrintable(QString("row %1 column %2: %3")
                                                .arg(row)
                                                .arg(column)
                                                .arg(cell->toolTip())));
                }
            // Labels 3 to 8 sit at indexes 2 to 7 and must all be filled in.
            for (int n = 3; n <= 8; ++n)
                QVERIFY2(!l.labels[n - 1]->text().isEmpty(), qPrintable(QString::number(n)));
        }
        // Closing the server's input is the stop signal; it then has ten seconds to exit.
        server.closeWriteChannel();
        QVERIFY(server.waitForFinished(10'000));
    }
};

TOLVERA_GUI_TEST_MAIN(DescriptorLimitTest)
#include "descriptor_limit_test.moc"
