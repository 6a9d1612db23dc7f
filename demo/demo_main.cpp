// The demo: the real window against a simulated web on 127.0.0.1, so that every
// figure fills without any network. With --check FOLDER it runs the site query,
// the keyword ranking and the friend-link audit itself, saves a screenshot of each
// tab into the folder and says which figures stayed empty or failed. With
// --close-mid-run it closes the window while a run waits for its answers.
#include "demo_check.h"
#include "demo_data.h"
#include "demo_history.h"
#include "history/history_store.h"
#include "shell/history_window.h"
#include "shell/picture_button.h"
#include "shell/run_history.h"
#include "shell/startup.h"
#include "shell/tform1.h"
#include "simulated_web.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

QString settingsFolder() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tolvera-demo";
    QDir().mkpath(folder);
    return folder;
}

// Saves the window showing one tab; prints the picture's path.
void screenshot(tolvera::TForm1 &form, int tab, const QString &path) {
    form.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    form.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Opens the history window on the overview's site, as Ctrl+H does, and saves it;
// false when its curve has no point.
bool historyShot(tolvera::TForm1 &form, const QString &path) {
    form.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->setCurrentIndex(0);
    form.runHistory().flush(); // today's runs are in the curve too
    form.showHistory();
    tolvera::HistoryWindow *history = form.historyWindow();
    if (!history)
        return false;
    // The runs are read off the window's thread: shown once they have come.
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (history->isLoading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    history->grab().save(path);
    std::printf("%s\n", qPrintable(path));
    const std::vector<tolvera::SeriesPoint> &series = history->series();
    return std::any_of(series.begin(), series.end(),
                       [](const tolvera::SeriesPoint &point) { return point.value.has_value(); });
}

int check(tolvera::TForm1 &form, const QString &folder) {
    QDir().mkpath(folder);
    const bool overviewEnded = demo::performOverviewRuns(form);
    const bool auditEnded = demo::performAudit(form);
    const QStringList missing =
        demo::missingOverviewFigures(form) + demo::missingAuditFigures(form);
    screenshot(form, 0, folder + "/demo-overview.png");
    screenshot(form, 1, folder + "/demo-links.png");
    const bool curveDrawn = historyShot(form, folder + "/demo-history.png");
    if (!curveDrawn)
        std::printf("the history window drew no curve\n");
    if (!overviewEnded)
        std::printf("the site run or the keyword ranking did not end in time\n");
    if (!auditEnded)
        std::printf("the friend-link audit did not end in time\n");
    if (!missing.isEmpty())
        std::printf("empty or failed: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
    return overviewEnded && auditEnded && missing.isEmpty() && curveDrawn ? 0 : 1;
}

// Starts every run of both tabs against services and sites that take a minute to
// answer, and closes the window while every worker waits, as a user may: the
// program must end at once.
void closeMidRun(tolvera::TForm1 &form, fakeweb::SimulatedWeb &web) {
    for (int e = 0; e < tolvera::kEndpointCount; ++e)
        web.server(static_cast<tolvera::Endpoint>(e)).setLatency(std::chrono::minutes(1));
    form.links().Button4->click(); // the harvest is answered; every worker then waits
    web.sites().setLatency(std::chrono::minutes(1));
    form.overview().BitBtn1->click();
    form.overview().BitBtn2->click();
    QTimer::singleShot(500, &form, [&form] {
        std::printf("closing\n");
        std::fflush(stdout);
        form.close();
    });
}

} // namespace

int main(int argc, char **argv) {
    std::printf("Tolvera站长工具 demo: every figure comes from simulated data on 127.0.0.1, "
                "not from the real services.\n");
    std::fflush(stdout);
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype checkAt = args.indexOf(QStringLiteral("--check"));
    const QString checkFolder = checkAt > 0 && checkAt + 1 < args.size() ? args[checkAt + 1] : "";

    fakeweb::SimulatedWeb web;
    const std::string site = web.siteAddress(demo::kSampleSite);
    demo::installDemoWeb(web);
    if (!demo::seedDemoHistory(tolvera::historyFile(settingsFolder()), web))
        std::printf("the demo's history could not be written: it starts without one\n");

    int code = 0;
    {
        // The demo's history lives beside its settings, never in the real program's store.
        tolvera::TForm1 form(
            {QSystemTrayIcon::isSystemTrayAvailable(), settingsFolder(), settingsFolder()});
        form.overview().Edit1->setText(QString::fromStdString(site));
        form.overview().TXTGJ1->setText(QString::fromUtf8(demo::kSampleKeyword));
        form.links().Edit8->setText(QString::fromStdString(site));
        QObject::connect(&form, &tolvera::TForm1::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        form.show();
        if (args.contains(QStringLiteral("--close-mid-run")))
            closeMidRun(form, web);
        code = checkFolder.isEmpty() ? app.exec() : check(form, checkFolder);
    }
    // While the simulated web still answers: every worker ends before it goes.
    return tolvera::endProgram(code);
}
