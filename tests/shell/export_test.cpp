// 导出为 CSV… from both tabs, driven through the context menus and the file
// dialog, and the files read back as a spreadsheet program reads them.
#include "csv_reader.h"
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "link_pages.h"
#include "platform/documents_folder.h"
#include "queries/count_queries.h"
#include "rank_pages.h"
#include "run_window.h"
#include "shell/csv_export.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_figures.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tolvera;
using fakeweb::Reply;

namespace {

// Upper bound for the keyword run to finish.
constexpr int kRunLimitMs = 30'000;

// The row whose first field is the caption, or an empty list.
QStringList rowCaptioned(const QList<QStringList> &rows, const QString &caption) {
    // The first match wins; the header row is searched too, but no caption used here matches it.
    for (const QStringList &row : rows)
        if (!row.isEmpty() && row.front() == caption)
            return row;
    return {};
}

} // namespace

// RunWindow supplies the window, the simulated web, runSite and runAudit; out holds every exported
// file.
class ExportTest : public QObject, test::RunWindow {
    Q_OBJECT

    QTemporaryDir out;

    const OverviewControls &o() const { return form->overview(); }
    const LinkControls &l() const { return form->links(); }

    // Right-clicks the control, chooses the export command, names the file in the
    // dialog; returns the name the dialog proposed.
    QString exportThrough(QWidget *clicked, const QString &path) {
        QString proposed;
        // The file dialog runs modally, so a timer polling every 10 ms is what finds the dialog
        // and answers it while the export waits.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&proposed, &path] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                // Keeps the name the dialog proposed before the full path replaces it.
                proposed = dialog->selectedFiles().value(0);
                // Typed as a user types a whole path into the name box.
                dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
                static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
            }
        });
        poll.start(10);
        // A synthetic right-click at (4, 4) inside the control opens its context menu.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4),
                                clicked->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(clicked, &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Each failure returns a short reason instead of a path, so the caller's comparison shows
        // which step went wrong.
        if (!menu)
            return QStringLiteral("no menu");
        QAction *command = menu->findChild<QAction *>("exportCsv");
        if (!command || command->text() != kExportCommand)
            return QStringLiteral("no export command");
        // Triggering the command opens the file dialog, which the timer answers.
        command->trigger();
        menu->close();
        // Waits up to ten seconds for the export to appear on disk.
        if (!QTest::qWaitFor([&path] { return QFile::exists(path); }, 10'000))
            return QStringLiteral("not written");
        return proposed;
    }

    // Returns an empty list when the file cannot be opened, has no byte order mark or does not
    // parse, so every later check on it fails.
    QList<QStringList> readBack(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        bool bom = false;
        const auto rows = testsupport::readCsv(file.readAll(), &bom);
        if (!bom || !rows)
            return {};
        return *rows;
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void theOverviewWithCaptionsAddressesAndCauses() {
        // A title with a comma and quotes in it, and Yahoo down.
        web->setHomePage("export.localhost", Reply{200, fakeweb::homePage("晨光茶叶, \"好\"茶"),
                                                   "text/html; charset=utf-8"});
        web->server(EP_YAHOO_SITEMAP).setFault([](Reply &reply) {
            reply = Reply{503, "<h1>Service Unavailable</h1>"};
        });
        const std::string domain = web->siteAddress("export.localhost");
        runSite(domain);

        const QString path = out.filePath("overview.csv");
        const QString proposed = exportThrough(form->findChild<QLineEdit *>("Edit3"), path);
        // Proposes the documents folder and a name of site, command and today's date, with ':'
        // turned into '_' so that "host:8080" becomes "host_8080".
        QCOMPARE(QFileInfo(proposed).absolutePath(), QDir(documentsFolder()).absolutePath());
        QCOMPARE(QFileInfo(proposed).fileName(),
                 QString::fromStdString(domain).replace(':', '_') + "-收录查询-" +
                     QDate::currentDate().toString("yyyyMMdd") + ".csv");

        const QList<QStringList> rows = readBack(path);
        // The header row comes first.
        QCOMPARE(rows.value(0), QStringList({"项目", "数值", "来源地址", "说明"}));
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), 4);
        QCOMPARE(rowCaptioned(rows, "查询网站").value(1), QString("晨光茶叶, \"好\"茶"));
        const QStringList baidu = rowCaptioned(rows, "百度 收录数量");
        QCOMPARE(baidu.value(1), test::expectedCount(0, 0, domain));
        QCOMPARE(baidu.value(2), countAddress(CQ_BAIDU_SITE, QString::fromStdString(domain)));
        // A figure that came through has an empty cause.
        QCOMPARE(baidu.value(3), QString());
        const QStringList yahoo = rowCaptioned(rows, "雅虎 反向链接");
        // Yahoo's failed count is written as "0", with the cause beside it.
        QCOMPARE(yahoo.value(1), QString("0"));
        QCOMPARE(yahoo.value(3), QString("服务器返回 503"));
        QCOMPARE(rowCaptioned(rows, "网站缩略图").value(1), QString("有"));
        // Rows appear only for figures that a query fills, so neither of these is written yet.
        QVERIFY(rowCaptioned(rows, "雅虎 一天内收录").isEmpty());         // a box no query fills
        QVERIFY(rowCaptioned(rows, "百度排名（关键字：seo）").isEmpty()); // no ranking yet

        // Ranks the site third at Baidu and nowhere at Google, which the ranked file shows as 3
        // and 0.
        web->rankSite("seo", domain, 3, 0);
        test::typeInto(o().TXTGJ1, "seo");
        QTest::mouseClick(o().BitBtn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(o().BitBtn2->isEnabled() && !o().TXTGGPH1->text().isEmpty(),
                                 kRunLimitMs);
        // Lets the last updates reach the window before it is exported.
        settle();
        const QString again = out.filePath("ranked.csv");
        // The export is also reached from the tab page itself, not only from a field.
        exportThrough(form->findChild<QWidget *>("TabSheet1"), again);
        const QList<QStringList> ranked = readBack(again);
        QCOMPARE(rowCaptioned(ranked, "百度排名（关键字：seo）").value(1), QString("3"));
        QCOMPARE(rowCaptioned(ranked, "谷歌排名（关键字：seo）").value(1), QString("0"));
    }

    void theDefaultNameIsTheSiteAndTheDate() {
        // A fixed date keeps every expected name exact.
        const QDate day(2026, 12, 12);
        QCOMPARE(exportFileName("shop.cn", "收录查询", day),
                 QString("shop.cn-收录查询-20261212.csv"));
        // Surrounding spaces, the scheme and the trailing slash go, and ':' becomes '_'.
        QCOMPARE(exportFileName(" http://shop.cn:8080/ ", "友情链接", day),
                 QString("shop.cn_8080-友情链接-20261212.csv"));
        // '/', '?' and '*' each become '_'.
        QCOMPARE(exportFileName("a/b?c*", "收录查询", day),
                 QString("a_b_c_-收录查询-20261212.csv"));
        // An empty site falls back to "Tolvera".
        QCOMPARE(exportFileName("", "收录查询", day), QString("Tolvera-收录查询-20261212.csv"));
    }

    void duringARunItWritesWhatTheWindowShows() {
        // Sogou's answers are held back, so the run is still going when the export happens.
        web->server(EP_SOGOU).hold("/web");
        // Let go whatever the test finds, so the run can end.
        const std::unique_ptr<void, std::function<void(void *)>> letGo(
            this, [this](void *) { web->server(EP_SOGOU).release("/web"); });
        const std::string domain = web->siteAddress("busy.localhost");
        test::typeInto(o().Edit1, QString::fromStdString(domain));
        QTest::mouseClick(o().BitBtn1, Qt::LeftButton);
        // Waits until Baidu's first count is on screen.
        QTRY_COMPARE_WITH_TIMEOUT(o().counts[0][0]->text(), test::expectedCount(0, 0, domain),
                                  kRunLimitMs);
        const QString path = out.filePath("busy.csv");
        const QString proposed = exportThrough(o().counts[0][0], path);
        QCOMPARE(QFileInfo(proposed).absolutePath(), QDir(documentsFolder()).absolutePath());
        const QList<QStringList> rows = readBack(path);
        QCOMPARE(rowCaptioned(rows, "百度 收录数量").value(1), test::expectedCount(0, 0, domain));
        // A figure still being asked is written empty.
        QCOMPARE(rowCaptioned(rows, "搜狗 收录数量").value(1), QString()); // still asking
        // The run is still going while the file is written.
        QVERIFY(!o().BitBtn1->isEnabled());
    }

    // A title is the remote site's to choose: a formula is written defused, and a
    // title too long to show goes into the file whole.
    void aTitleThatIsAFormulaOrHugeIsExportedWholeAndDefused() {
        const QString formula = QStringLiteral("=hyperlink(\"http://evil.localhost/\",\"点我\")");
        // 200,000 characters after the formula.
        const QString title = formula + QString(200'000, u'x');
        web->setHomePage("evil.localhost",
                         Reply{200, "<html><title>" + title.toStdString() + "</title></html>",
                               "text/html; charset=utf-8"});
        runSite(web->siteAddress("evil.localhost"));

        const QLineEdit *shown = o().Edit3;
        // The field shows 4096 characters and an ellipsis, 4097 in all.
        QCOMPARE(shown->text().size(), 4096 + 1);
        QVERIFY(shown->text().startsWith(formula));
        QVERIFY(shown->text().endsWith(u'…'));
        // The tooltip gives the full length with grouping; any title length from 200,000 to
        // 200,099 contains "200,0".
        QVERIFY(shown->toolTip().contains("200,0"));
        const QString path = out.filePath("evil.csv");
        exportThrough(o().Edit3, path);
        // The file holds the whole title, prefixed with an apostrophe so a spreadsheet reads it as
        // text.
        QCOMPARE(rowCaptioned(readBack(path), "查询网站").value(1), u'\'' + title);
    }

    void theAuditGridAndItsSummary() {
        std::vector<fakeweb::FriendSite> sites = {
            {"a.localhost", true, 2}, {"b.localhost", false, 1}, {"down.localhost", true, 1}};
        // The first friend's link back carries nofollow, which the cause and the summary rows
        // below report.
        sites[0].linkBackRel = "nofollow";
        const auto hosts = fakeweb::installLinkAudit(*web, "shop.localhost", sites);
        web->setHomePage("down.localhost", Reply{503, "<h1>Service Unavailable</h1>"});
        // Replaced by what the audit should see once that home page fails.
        sites[2] = {"down.localhost", false, 0}; // as the audit sees it: no links at all
        runAudit(web->siteAddress("shop.localhost"));

        const QString path = out.filePath("links.csv");
        const QString proposed = exportThrough(l().StringGrid1->viewport(), path);
        QVERIFY(QFileInfo(proposed).fileName().contains("-友情链接-"));
        const QList<QStringList> rows = readBack(path);
        // A header, three link rows, ten summary rows for labels 0 to 9, and one row counting
        // nofollow links back.
        QCOMPARE(rows.size(), 1 + 3 + 10 + 1);
        QCOMPARE(rows[0], QStringList({"序号", "链接地址", "谷歌收录", "Pr", "百度收录", "百度快照",
                                       "链接数", "反链", "获取权重", "说明"}));
        for (int row = 0; row < 3; ++row) {
            const test::ExpectedRow expected = test::expectedRow(hosts[row], sites[row]);
            // The first nine columns match the expected row; the cause column is checked on its
            // own below.
            for (int column = 0; column < 9; ++column)
                QCOMPARE(rows[row + 1][column], expected.column(column, row).trimmed());
        }
        QCOMPARE(rows[1][9], QString("反链：对方链接带 nofollow，不传递权重"));
        QCOMPARE(rows[2][9], QString());
        // Three columns failed for the same reason, and the reason is written only once.
        QCOMPARE(rows[3][9], QString("链接数、反链、获取权重：服务器返回 503")); // one cause, once
        QCOMPARE(rows[4].mid(0, 2), QStringList({"共计链接", "3"}));
        // Summary rows 4 to 13 follow labels 0 to 9 in order, so row 13 carries the text of
        // labels[9].
        QCOMPARE(rows[13].mid(0, 2), QStringList({"有效输出PR", l().labels[9]->text()}));
        // Label9 counts the nofollow link back with the others, and says so.
        QCOMPARE(rows[12].mid(0, 2), QStringList({"有效链接", "1"}));
        QVERIFY(l().labels[8]->toolTip().contains("其中 1 个反链不传递权重"));
        QCOMPARE(rows[14].mid(0, 2), QStringList({"不传递权重的反链", "1"}));
        // Summary rows are padded to the grid's ten columns too.
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), 10);
    }
};

TOLVERA_GUI_TEST_MAIN(ExportTest)
#include "export_test.moc"
