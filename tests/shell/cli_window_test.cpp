// The window and tolvera-cli side by side: the same site gives the same figures,
// texts and causes in both, and both write into one history store at once.
#include "cli_process.h"
#include "hermetic_home.h"
#include "history/history_store.h"
#include "records/export_rows.h"
#include "run_window.h"
#include "shell/csv_export.h"
#include "shell/figure_controls.h"
#include "shell/run_history.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

using namespace tolvera;

// Each test slot gets its window, the simulated web and runSite from test::RunWindow; init opens a
// fresh window before every slot and cleanup closes it, so the two slots never share a form.
class CliWindowTest : public QObject, public test::RunWindow {
    Q_OBJECT
private:
    // Passed as the home directory to every command-line process in both slots, so the command
    // line never reads or writes the window's own settings folder.
    QTemporaryDir cliHome;

    // What the window shows in the figure's own control.
    QString controlText(FigureId figure) const {
        // Looks the control up by the object name controlOf gives for the figure; a figure without
        // a line edit or label there yields an empty string, which then fails the comparison.
        QWidget *control = form->findChild<QWidget *>(controlOf(figure));
        if (auto *box = qobject_cast<QLineEdit *>(control))
            return box->text();
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->pixmap().isNull() ? label->text() : QStringLiteral("有");
        return {};
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void theWindowAndTheCommandLineShowTheSameFigures() {
        // A service that fails for sure and one whose page comes without its figure:
        // the causes are compared too.
        web->server(EP_YAHOO_SITEMAP).setFault([](fakeweb::Reply &reply) {
            reply.status = 503;
            reply.body = "<html>Service Unavailable</html>";
        });
        // The Sogou page answers normally but holds no figure, so its figures are expected to end
        // as "doubtful" rather than "failed".
        web->server(EP_SOGOU).setFault([](fakeweb::Reply &reply) { reply.body = "<p></p>"; });
        const std::string site = web->siteAddress("same.localhost");
        runSite(site);
        const QList<QStringList> exported = overviewCsvRows(*form); // 项目, 数值, 来源地址, 说明

        // --no-history keeps this run out of any store, and the endpoint arguments send the
        // command line to the same simulated services the window queried.
        const test::CliRun cli = test::runCli(QStringList{"overview", QString::fromStdString(site),
                                                          "--format", "json", "--no-history"}
                                                  << fakeweb::endpointArguments(),
                                              cliHome.path());
        QCOMPARE(cli.code, 1); // Yahoo's counts failed
        // A missing path in the output gives an empty array, which the size check below then
        // rejects.
        const QJsonArray figures = QJsonDocument::fromJson(cli.out)["runs"][0]["figures"].toArray();
        const std::vector<FigureId> order = figuresInShownOrder(RunKind::Site);
        QCOMPARE(figures.size(), qsizetype(order.size()));
        // One extra CSV row for the header, so figure i of N lines up with CSV row i + 1 of N + 1.
        QCOMPARE(exported.size(), figures.size() + 1);
        int failed = 0;
        int doubtful = 0;
        for (qsizetype i = 0; i < figures.size(); ++i) {
            const QJsonObject figure = figures[i].toObject();
            // The JSON figures are in the window's shown order, so index i names the same figure
            // in all three places.
            const FigureId id = order[std::size_t(i)];
            const QStringList &row = exported[i + 1];
            const QString key = figure["key"].toString();
            QCOMPARE(key, figureKey(id));
            QCOMPARE(figure["caption"].toString(), row[0]);
            // The thumbnail has no text in the JSON, so its picture flag becomes the same marker
            // the CSV and controlText use.
            const QString text = id == FigureId::Thumbnail
                                     ? (figure["picture"].toBool() ? "有" : "无")
                                     : figure["text"].toString();
            QVERIFY2(text == row[1], qPrintable(key + ": " + text + " / " + row[1]));
            QVERIFY2(text == controlText(id).trimmed(), qPrintable(key));
            QVERIFY2(figure["cause"].toString() == row[3], qPrintable(key + ": " + row[3]));
            // Each comparison adds 1 or 0.
            failed += figure["state"] == "failed";
            doubtful += figure["state"] == "doubtful";
        }
        // At least rather than exactly, since other figures may also fail under these faults.
        QVERIFY(failed >= 2);   // Yahoo's two counts
        QVERIFY(doubtful >= 2); // Sogou's
    }

    void theCommandLineAndTheWindowWriteIntoOneStoreAtOnce() {
        // The window's store file; the command line gets it through --store, so both processes
        // write into the same file.
        const QString store = form->runHistory().file();
        const std::string windowSite = web->siteAddress("window.localhost");
        QStringList cliSites;
        for (const char *name : {"cli-a.localhost", "cli-b.localhost", "cli-c.localhost"})
            cliSites << QString::fromStdString(web->siteAddress(name));
        // 20 ms on every reply stretches both runs, so their writes to the store overlap.
        web->setLatency(std::chrono::milliseconds(20)); // both write while the other runs
        // The process starts here and runs while runSite drives the window; --jobs 1 takes the
        // three sites one at a time, which keeps it writing for longer.
        test::CliProcess cli(QStringList{"overview"} << cliSites << "--jobs"
                                                     << "1"
                                                     << "--store" << store
                                                     << fakeweb::endpointArguments(),
                             cliHome.path());
        runSite(windowSite);
        const test::CliRun done = cli.finish();
        QVERIFY2(done.code == 0, qPrintable(done.err));
        // Writes out whatever the window still holds before a separate reader opens the file.
        QVERIFY(form->runHistory().flush());

        // A second reader sees only what both writers left in the file; exactly one run per site
        // means no run was lost or doubled.
        const HistoryStore reader(store);
        QVERIFY(reader.isOpen());
        QCOMPARE(reader.runsOf(QString::fromStdString(windowSite)).size(), std::size_t(1));
        for (const QString &site : cliSites)
            QCOMPARE(reader.runsOf(site).size(), std::size_t(1));
    }
};

TOLVERA_GUI_TEST_MAIN(CliWindowTest)
#include "cli_window_test.moc"
