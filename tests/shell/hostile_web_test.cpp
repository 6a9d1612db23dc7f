// What a hostile web can send the window: markup that names local files, sites
// that redirect into the user's own network, and an audit stopped with rows still
// waiting for their turn. Every run ends, with every row and figure accounted for.
#include "fifo_tripwire.h"
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "link_pages.h"
#include "linkaudit/audit_run.h"
#include "platform/charset.h"
#include "public_site.h"
#include "records/run_record.h"
#include "run_window.h"
#include "runs/worker_gate.h"
#include "shell/figure_controls.h"
#include "shell/links_tab.h"
#include "shell/tform1.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>
#include <sys/resource.h>

using namespace tolvera;
using fakeweb::FriendSite;
using fakeweb::Reply;

namespace {

constexpr int kRunLimitMs = 30'000;

// Lowers the process's soft limit of open files while it lives.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t files) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(files, saved_.rlim_max);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;

private:
    rlimit saved_{};
};

// A name of lower-case letters: no digits that a pattern might stop at ("100").
QString lettersOnly(qint64 number) {
    QString letters;
    for (const QChar digit : QString::number(number))
        letters += QChar(u'a' + digit.digitValue());
    return letters;
}

std::string gbk(const QString &text) {
    return tolvera::encodeGbk(text).toStdString();
}

} // namespace

class HostileWebTest : public QObject, test::RunWindow {
    Q_OBJECT

    const OverviewControls &o() const { return form->overview(); }
    const LinkControls &l() const { return form->links(); }
    QTableWidgetItem *cell(int row, int column) const { return l().StringGrid1->item(row, column); }

    void startAudit(const std::string &site) {
        form->findChild<QTabWidget *>("RzPageControl1")->setCurrentIndex(1);
        test::typeInto(l().Edit8, QString::fromStdString(site));
        QTest::mouseClick(l().Button4, Qt::LeftButton);
    }

private slots:
    void cleanup() { close(); }

    // A snapshot line and a Sogou rating are shown as the text they are: markup
    // rendered by a label would have the window open the FIFO and hang for good.
    void markupFromAPageIsShownAsText() {
        open();
        // Pages reach the window lower-cased: the FIFO's path must be lower-case too.
        const QString folder = QDir::temp().filePath(
            QStringLiteral("tolvera-fifo-") + lettersOnly(QCoreApplication::applicationPid()));
        const testsupport::FifoTripwire fifo(folder, "snapshot");
        QVERIFY(fifo.made());
        const std::string picture = "<img src=\"" + fifo.path().toStdString() + "\">";

        const auto hosts = fakeweb::installLinkAudit(*web, "shop.localhost", {{"f1.localhost"}});
        const std::string site = web->siteAddress("shop.localhost");
        web->server(EP_SOGOU).route(
            "/web", Reply{200, gbk(QStringLiteral("<p>搜狗评级:")) + picture + "/100</p>",
                          "text/html; charset=gb2312"});
        // Every Baidu page now holds the audited site's snapshot line, and no count.
        web->server(EP_BAIDU).route("/s", Reply{200,
                                                "<font color=\"#008000\"><b>" + site + "</b>/" +
                                                    picture + " 2026-12-01</font>",
                                                "text/html; charset=gb2312"});

        runSite(site);
        QCOMPARE(o().Edit5->text(), QString::fromStdString(picture));
        QCOMPARE(form->overviewTab().progress(), 100);

        startAudit(site);
        QTRY_VERIFY_WITH_TIMEOUT(l().RzProgressBar2->value() == 100 && l().Button4->isEnabled(),
                                 kRunLimitMs);
        settle();
        QCOMPARE(l().labels[7]->text(), QString::fromStdString(picture + " 2026-12-01"));
        // Laid out as showing them does, tooltips included.
        form->grab();
        QCOMPARE(fifo.reads(), 0);
    }

    // A linked site on the public internet that redirects its visitors to this
    // machine (or the user's router) gets no request sent there: its figures fail
    // with a cause of their own.
    void aPublicSiteRedirectingIntoTheLocalNetworkIsRefused() {
        open();
        const testsupport::RedirectingPublicSite router(web->sites().base() + "/admin");
        web->setHomePage("shop.localhost",
                         Reply{200, "<a href=\"http://" + router.host() + "/\">friend</a>"});
        const std::string site = web->siteAddress("shop.localhost");
        web->sites().clearRequests();
        runAudit(site);

        QCOMPARE(l().StringGrid1->rowCount(), 1);
        QCOMPARE(cell(0, kHostColumn)->text(), QString::fromStdString(router.host()));
        QCOMPARE(cell(0, kLinksColumn)->text(), QString("0"));
        QVERIFY2(cell(0, kLinksColumn)->toolTip().startsWith("网站跳转到本机或内网地址"),
                 qPrintable(cell(0, kLinksColumn)->toolTip()));
        for (const fakeweb::RecordedRequest &request : web->sites().requests())
            QVERIFY2(request.target.find("/admin") == std::string::npos, request.target.c_str());
    }

    // A linked site whose home page holds a quarter million links and whose robots.txt
    // runs to 600,000 lines (7 MiB): its row ends like any other, with its count, its
    // link back and the robots.txt's verdict on it.
    void aHugeLinkedPageAndRobotsTxtEndTheirRow() {
        open(1);
        const std::string shop = web->siteAddress("shop.localhost");
        fakeweb::installLinkAudit(*web, "shop.localhost", {{"huge.localhost"}});
        std::string page;
        for (int i = 0; i < 250'000; ++i)
            page += "<a href=http://p" + std::to_string(i) + ".example.net/>x</a>\n";
        page += "<a href=\"http://" + shop + "/\">back</a>";
        web->setHomePage("huge.localhost", Reply{200, page, "text/html; charset=utf-8"});
        std::string robots;
        for (int i = 0; i < 300'000; ++i)
            robots += "User-agent: *\n";
        for (int i = 0; i < 300'000; ++i)
            robots += "Disallow: /\n";
        web->setRobotsTxt("huge.localhost", Reply{200, robots, "text/plain"});
        runAudit(shop);

        // The link back counts among the links.
        QVERIFY2(cell(0, kLinksColumn)->text() == "250001",
                 qPrintable(cell(0, kLinksColumn)->text() + cell(0, kLinksColumn)->toolTip()));
        QCOMPARE(cell(0, kLinkBackColumn)->text(), QString("有"));
        QVERIFY2(cell(0, kLinkBackColumn)->toolTip().contains("robots.txt 禁止抓取"),
                 qPrintable(cell(0, kLinkBackColumn)->toolTip()));
    }

    // Rows still waiting for their turn when 停止 is pressed never start: they keep
    // "...", say why, and count as ended, so the bar reaches 100.
    void aStopLeavesQueuedRowsUnstartedAndEndsTheAudit() {
        // A limit of open files that lets a few dozen rows run at once: the rest queue.
        const OpenFileLimit limit(256);
        const int atOnce = auditRowsAtOnce();
        QVERIFY(atOnce < 100);
        open(1, {/*recordRequests=*/false, /*threads=*/atOnce + 16});
        std::vector<FriendSite> friends;
        for (int i = 0; i < atOnce + 12; ++i)
            friends.push_back({"q" + std::to_string(i) + ".localhost"});
        const auto hosts = fakeweb::installLinkAudit(*web, "shop.localhost", friends);
        // Every row's first question waits: the first rows hold every slot.
        web->server(EP_GOOGLE_HK).hold("site:");
        const auto letGo = qScopeGuard([this] { web->server(EP_GOOGLE_HK).release("site:"); });
        startAudit(web->siteAddress("shop.localhost"));
        QCOMPARE(l().StringGrid1->rowCount(), int(hosts.size()));
        QTest::mouseClick(l().Button5, Qt::LeftButton);

        const auto unstarted = [this, atOnce] {
            for (int row = atOnce; row < l().StringGrid1->rowCount(); ++row)
                for (int column = kGoogleColumn; column < kAuditColumns; ++column)
                    if (cell(row, column)->text() != kWaiting ||
                        !cell(row, column)->toolTip().startsWith("未启动"))
                        return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(unstarted(), kRunLimitMs);
        web->server(EP_GOOGLE_HK).release("site:");
        QTRY_VERIFY_WITH_TIMEOUT(l().RzProgressBar2->value() == 100 && l().Button4->isEnabled(),
                                 kRunLimitMs);
        settle();
        QVERIFY(unstarted()); // nothing of theirs came later
    }
};

TOLVERA_GUI_TEST_MAIN(HostileWebTest)
#include "hostile_web_test.moc"
