// What the window shows beside a figure: a failed figure in grey-red with its
// cause, a page without the value in a lighter mark, a real figure as it always
// looked; every count names its address; a link back that passes no weight says why.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "link_pages.h"
#include "linkaudit/audit_run.h"
#include "queries/count_queries.h"
#include "refusing_port.h"
#include "run_window.h"
#include "shell/figure_marks.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_figures.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

using namespace tolvera;
using fakeweb::Reply;

namespace {

constexpr int kRunLimitMs = 30'000;

QColor textColour(const QLineEdit *box) {
    return box->palette().color(QPalette::Text);
}

QString address(CountQuery row, const std::string &domain) {
    return QStringLiteral("来源：") + countAddress(row, QString::fromStdString(domain));
}

} // namespace

class MarksTest : public QObject, test::RunWindow {
    Q_OBJECT

    const OverviewControls &o() const { return form->overview(); }
    const LinkControls &l() const { return form->links(); }
    QLineEdit *box(const char *name) const { return form->findChild<QLineEdit *>(name); }

    // Baidu answers 403 without its count; ChinaRank a page that asks for a captcha.
    void breakServices() {
        web->server(EP_BAIDU).setFault([](Reply &reply) {
            reply = Reply{403, "<h1>Forbidden</h1>"};
        });
        web->server(EP_CHINARANK).setFault([](Reply &reply) {
            reply = Reply{200, "<p>请输入验证码</p>", "text/html; charset=utf-8"};
        });
    }
    void mendServices() {
        web->server(EP_BAIDU).setFault({});
        web->server(EP_CHINARANK).setFault({});
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void aFailedFigureIsMarkedARealOneLooksAsItAlwaysDid() {
        const QColor own = textColour(o().counts[1][0]);
        const std::string domain = web->siteAddress("marks.localhost");
        breakServices();
        runSite(domain);

        QLineEdit *baidu = o().counts[0][0];
        QCOMPARE(baidu->text(), QString("0"));
        QCOMPARE(textColour(baidu), failedFigureColour());
        QCOMPARE(baidu->toolTip(),
                 QStringLiteral("服务器返回 403\n") + address(CQ_BAIDU_SITE, domain));
        QCOMPARE(textColour(o().counts[0][4]), failedFigureColour()); // a time window too

        QLineEdit *chinaRank = box("Edit7");
        QCOMPARE(chinaRank->text(), QString("0"));
        QCOMPARE(textColour(chinaRank), doubtfulFigureColour());
        QVERIFY(chinaRank->toolTip().startsWith(QStringLiteral("页面中没有找到结果")));

        QLineEdit *google = o().counts[1][0];
        QCOMPARE(google->text(), test::expectedCount(1, 0, domain));
        QCOMPARE(textColour(google), own);
        QCOMPARE(google->toolTip(), address(CQ_GOOGLE_SITE, domain));
        QVERIFY(o().Image1->toolTip().startsWith(QStringLiteral("来源：")));
        QVERIFY(o().Image1->styleSheet().isEmpty());
    }

    void aMarkGoesWithItsValueAndStaysWhileItsValueDoes() {
        const QColor own = textColour(o().counts[1][0]);
        const std::string domain = web->siteAddress("marks.localhost");
        breakServices();
        runSite(domain);
        mendServices();

        // A new run empties the fields it clears, marks and all; the time-window
        // cells keep their values, and so their marks, until written anew.
        web->server(EP_BAIDU).hold("lm=");
        QTest::mouseClick(o().BitBtn1, Qt::LeftButton);
        QCOMPARE(box("Edit7")->toolTip(), QString());
        QCOMPARE(textColour(box("Edit7")), own);
        QTRY_COMPARE_WITH_TIMEOUT(o().counts[0][0]->text(), test::expectedCount(0, 0, domain),
                                  kRunLimitMs);
        QCOMPARE(textColour(o().counts[0][0]), own);
        QCOMPARE(o().counts[0][2]->text(), QString("0"));
        QCOMPARE(textColour(o().counts[0][2]), failedFigureColour());
        web->server(EP_BAIDU).release("lm=");
        QTRY_VERIFY_WITH_TIMEOUT(form->overviewTab().progress() >= 100 && o().BitBtn1->isEnabled(),
                                 kRunLimitMs);
        settle();
        QCOMPARE(o().counts[0][2]->text(), test::expectedCount(0, 2, domain));
        QCOMPARE(textColour(o().counts[0][2]), own);
        // Its address, then what the site's previous run had there: the failure (read
        // off the window's thread, so it may come after the figure).
        QTRY_VERIFY_WITH_TIMEOUT(o().counts[0][2]->toolTip().contains("上次 "), kRunLimitMs);
        const QString tip = o().counts[0][2]->toolTip();
        QCOMPARE(tip.section(u'\n', 0, 0), address(CQ_BAIDU_SITE_DAY, domain));
        QVERIFY2(tip.section(u'\n', 1).startsWith("上次 ") && tip.endsWith("（服务器返回 403）"),
                 qPrintable(tip));
    }

    void aMissingThumbnailSaysWhy() {
        web->server(EP_THUMBNAIL).setFault([](Reply &reply) { reply.status = 500; });
        runSite(web->siteAddress("marks.localhost"));
        QVERIFY(o().Image1->pixmap().isNull());
        QVERIFY(o().Image1->toolTip().startsWith(QStringLiteral("服务器返回 500")));
        QVERIFY(!o().Image1->styleSheet().isEmpty());
    }

    void linkBacksThatPassNoWeightAreMarkedAndCountAsBefore() {
        std::vector<fakeweb::FriendSite> sites = {
            {"plain.localhost", true, 2},  {"rel.localhost", true, 3},  {"meta.localhost", true, 1},
            {"robots.localhost", true, 4}, {"down.localhost", true, 2},
        };
        sites[2].ourLinkRel = "nofollow"; // not the first: it gets a second, plain link
        sites[1].linkBackRel = "sponsored";
        sites[2].metaNofollow = true;
        sites[3].robotsTxt = "User-agent: Googlebot\nDisallow: /\n";
        const auto hosts = fakeweb::installLinkAudit(*web, "shop.localhost", sites);
        web->setHomePage("down.localhost", Reply{503, "<h1>Service Unavailable</h1>"});
        sites[4] = {"down.localhost", false, 0}; // as the audit sees it: no links at all

        runAudit(web->siteAddress("shop.localhost"));

        QTableWidget *grid = l().StringGrid1;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const test::ExpectedRow expected = test::expectedRow(hosts[row], sites[row]);
            for (int column = 0; column < 9; ++column)
                QCOMPARE(grid->item(row, column)->text(), expected.column(column, row));
        }
        const auto tip = [grid](int row, int column) { return grid->item(row, column)->toolTip(); };
        QCOMPARE(tip(2, 1), QStringLiteral("本站指向该网站的链接都带 nofollow，不传递权重"));
        QCOMPARE(tip(0, 1), QString());
        QCOMPARE(tip(0, 7), QStringLiteral("来源：http://") + QString::fromStdString(hosts[0]));
        QVERIFY(!grid->item(0, 7)->data(Qt::ForegroundRole).isValid()); // its own look
        QVERIFY(tip(1, 7).startsWith(QStringLiteral("对方链接带 nofollow，不传递权重\n")));
        QCOMPARE(grid->item(1, 7)->foreground().color(), weightlessLinkColour());
        QVERIFY(tip(2, 7).startsWith(QStringLiteral("对方页面声明 nofollow\n")));
        QVERIFY(tip(3, 7).startsWith(QStringLiteral("对方 robots.txt 禁止抓取\n")));
        QVERIFY(tip(4, 6).startsWith(QStringLiteral("服务器返回 503\n")));
        QCOMPARE(grid->item(4, 6)->foreground().color(), failedFigureColour());
        QCOMPARE(grid->item(2, 1)->foreground().color(), weightlessLinkColour());
        QCOMPARE(l().labels[8]->text(), QString("4")); // every link back still counts
    }

    // A robots.txt answering 5xx keeps every engine out while it lasts: the link back
    // may pass no weight, so it is in doubt, short of a reason. A failure of the page
    // the link back was read from stays what it is.
    void aLinkBackWhoseRobotsTxtFailsIsInDoubt() {
        std::vector<fakeweb::FriendSite> sites = {{"busy.localhost", true, 2},
                                                  {"fine.localhost", true, 1},
                                                  {"lost.localhost", true, 1},
                                                  {"rel.localhost", true, 1}};
        sites[3].linkBackRel = "nofollow";
        const auto hosts = fakeweb::installLinkAudit(*web, "shop.localhost", sites);
        for (const char *name : {"busy.localhost", "lost.localhost", "rel.localhost"})
            web->setRobotsTxt(name, Reply{503, "busy", "text/plain"});
        const std::string shop = web->siteAddress("shop.localhost");
        web->setHomePage("lost.localhost", Reply{404, fakeweb::friendHomePage(shop, true, 1)});

        runAudit(shop);

        QTableWidget *grid = l().StringGrid1;
        QTableWidgetItem *busy = grid->item(0, 7);
        QCOMPARE(busy->text(), QStringLiteral("有"));
        QCOMPARE(
            busy->toolTip(),
            QStringLiteral("robots.txt 暂时无法读取（服务器返回 503），搜索引擎此时会视为全站禁止\n"
                           "来源：http://") +
                QString::fromStdString(hosts[0]));
        QCOMPARE(busy->foreground().color(), doubtfulFigureColour());
        QVERIFY(!busy->font().italic());
        QVERIFY(!grid->item(1, 7)->data(Qt::ForegroundRole).isValid());
        QVERIFY(grid->item(2, 7)->toolTip().startsWith(QStringLiteral("服务器返回 404\n")));
        QCOMPARE(grid->item(2, 7)->foreground().color(), failedFigureColour());
        // No weight for sure says more than a doubt.
        QVERIFY(grid->item(3, 7)->toolTip().startsWith(QStringLiteral("对方链接带 nofollow")));
        QVERIFY(!grid->item(3, 7)->toolTip().contains(QStringLiteral("robots.txt")));
        QCOMPARE(grid->item(3, 7)->foreground().color(), weightlessLinkColour());
        QVERIFY(l().labels[8]->toolTip().contains(QStringLiteral("其中 1 个反链不传递权重")));
    }
};

TOLVERA_GUI_TEST_MAIN(MarksTest)
#include "marks_test.moc"
