// Harvesting a home page's friend links, and the link count with its link back.
#include "fake_web.h"
#include "link_pages.h"
#include "linkaudit/audit_run.h"
#include "linkaudit/harvest.h"
#include "service_fixture.h"
#include "simulated_web.h"
#include "test_pages.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

// The host the harvest takes from a page of one link; empty when it takes none.
QString harvestedHost(const QString &page, const QString &own) {
    LinkTable table;
    harvestPage(table, page, own);
    // Anything but exactly one row, whether zero or several, comes back as an empty string, so a
    // case that harvests two hosts fails instead of passing on its first.
    return table.count() == 1 ? table.row(0).text(LF_HTTP) : QString();
}

TEST(Harvest, TheTenExcludedDomainsAreNeverFriends) {
    for (const char *domain : {"baidu.com", "yahoo.com", "google.com", "google.cn", "google.com.hk",
                               "miibeian.gov.cn", "qq.com", "soso.com", "sina.com.cn", "163.com"})
        EXPECT_EQ(harvestedHost(QStringLiteral("<a href=\"http://www.%1/\">x</a>").arg(domain),
                                "shop.cn"),
                  QString())
            << domain;
    // baidu.org shares the name but not the domain, so the exclusion goes by the whole domain
    // text, such as baidu.com, not by the word baidu alone.
    EXPECT_EQ(harvestedHost("<a href=\"http://baidu.org/\">x</a>", "shop.cn"), "baidu.org");
}

TEST(Harvest, OneLinkCutDownToItsHost) {
    const QString own = "shop.cn";
    // The host is cut out of the link: path, query and trailing slash go, and a port stays
    // (a.cn:8080). https, relative, mailto and javascript links give nothing. A match whose text
    // anywhere names an excluded domain, in its title or path, is dropped. So are links to the own
    // host shop.cn or to m.shop.cn.
    const struct {
        const char *match; // as the page text holds it: lower case
        const char *host;  // "" for a rejected link
    } cases[] = {
        {"href=\"http://a.cn/\" target=\"_blank\">", "a.cn"},
        {"href='http://a.cn/x/y.html?q=1'>", "a.cn"},
        {"href=\n\"http://a.cn\"\r\ntitle=\"friends\">", "a.cn"},
        {"href=http://a.cn?ref=1 target=_blank>", "a.cn"},
        {"href=\"http://a.cn\" target=\"_blank\">", "a.cn"},
        {"href=\"http://a.cn\" title=\"x\">", "a.cn"},
        {"href=\"http://a.cn:8080/\">", "a.cn:8080"},
        {"href=\"https://a.cn/\">", ""},
        {"href=\"/about.html\">", ""},
        {"href=\"mailto:x@a.cn\">", ""},
        {"href=\"javascript:void(0)\">", ""},
        {"href=\"http://www.baidu.com/\">", ""},
        {"href=\"http://news.163.com/\">", ""},
        {"href=\"http://a.cn/\" title=\"qq.com friends\">", ""},
        {"href=\"http://a.cn/google.cn\">", ""},
        {"href=\"http://shop.cn/news/\">", ""},
        {"href=\"http://m.shop.cn\">", ""},
        {"href=\"http://\">", ""},
        {"href=\"http:///x\">", ""},
    };
    // Each match is handed to harvestPage as the whole page, with no "<a" before it, so these
    // cases show a link being read from href= onward.
    for (const auto &c : cases)
        EXPECT_EQ(harvestedHost(c.match, own), c.host) << c.match;
}

class HarvestPage : public testpages::ServiceTest {
protected:
    // The page that the address "127.0.0.1:PORT" has as its home page.
    QString serve(const std::string &body) {
        // Only the path / is routed; the fake server answers it with this body as UTF-8 HTML.
        web.route("/", fakeweb::Reply{200, body, "text/html; charset=utf-8"});
        return QString::fromStdString("127.0.0.1:" + std::to_string(web.port()));
    }
};

TEST_F(HarvestPage, DistinctHostsNumberedByFirstAppearance) {
    const QString own = serve("<a href=\"http://b.cn/x\">1</a><a href='HTTP://A.CN'>2</a>\n"
                              "<a href=\"http://b.cn/y?z\">3</a><a href=http://c.cn>4</a>"
                              "<a href=\"http://A.cn/\">5</a>");
    LinkTable table;
    // The spaces around the own address are dropped before the fetch, and the count comes back as
    // text, here 3 for three distinct hosts.
    EXPECT_EQ(getqty1(table, " " + own + " "), "3");
    ASSERT_EQ(table.count(), 3);
    const char *hosts[] = {"b.cn", "a.cn", "c.cn"};
    for (int i = 0; i < 3; ++i) {
        // seq numbers rows from 1 in the order each host first appears, so b.cn, seen first, is 1
        // although a.cn sorts before it.
        EXPECT_EQ(table.row(i).seq, i + 1);
        EXPECT_EQ(table.row(i).text(LF_HTTP), hosts[i]);
    }
    // Exactly one request, for /, reaches the server, and its Host header is the address without
    // the added spaces.
    EXPECT_EQ(targets(), std::vector<std::string>{"/"});
    EXPECT_EQ(web.requests().front().header("Host"), own.toStdString());
}

TEST_F(HarvestPage, PagesWithoutLinksAndFailedFetchesGiveZeroAndLeaveTheTable) {
    LinkTable table;
    // A row put in beforehand shows that a page with no links, an unreachable port and a doubled
    // scheme neither add rows nor clear the table.
    table.append(1, "kept.cn");
    EXPECT_EQ(getqty1(table, serve("<html><body>no links here</body></html>")), "0");
    // Port 1 on the loopback address stands for a site that does not answer; the failed fetch
    // reports 0, the same as a page without links.
    EXPECT_EQ(getqty1(table, "127.0.0.1:1"), "0");
    EXPECT_EQ(getqty1(table, "http://" + serve("<a href=\"http://a.cn\">x</a>")), "0")
        << "a typed scheme makes the address start with http:// twice";
    EXPECT_EQ(table.count(), 1);
}

TEST_F(HarvestPage, TheOwnAddressIsLoweredAndFreedOfSpaces) {
    // The second link points back at the server's own address, so only a.cn is counted.
    const QString own = serve("<a href=\"http://a.cn\">a</a><a href=\"http://127.0.0.1:" +
                              std::to_string(web.port()) + "/x\">self</a>");
    LinkTable table;
    QString typed = own;
    // Two spaces are put in after "127.", and they must be removed before the address is fetched
    // and compared; the self link is still excluded, so the count is 1.
    typed.insert(4, "  ");
    EXPECT_EQ(getqty1(table, typed), "1");
    EXPECT_EQ(table.row(0).text(LF_HTTP), "a.cn");
}

TEST_F(HarvestPage, ALongHostIsCutToThirtyBytes) {
    // The host is 43 bytes, 40 x's and ".cn", and it is kept as its first 30 bytes, the width of
    // the http field, which leaves only x's.
    const std::string longHost = std::string(40, 'x') + ".cn";
    LinkTable table;
    EXPECT_EQ(getqty1(table, serve("<a href=\"http://" + longHost + "/\">x</a>")), "1");
    EXPECT_EQ(table.row(0).text(LF_HTTP), QString(30, u'x'));
}

TEST(Getlzs, TheLinkedPagesLinksAndWhetherOneComesBack) {
    fakeweb::SimulatedWeb web;
    // Each friend site gets a flag for linking back to the shop and a number of other links.
    // back.localhost shows 4, its three links plus the link back. none.localhost shows its 5 and
    // bare.localhost shows 0.
    const auto friends = fakeweb::installLinkAudit(
        web, "shop.localhost",
        {{"back.localhost", true, 3}, {"none.localhost", false, 5}, {"bare.localhost", false, 0}});
    const QString shop = QString::fromStdString(web.siteAddress("shop.localhost"));
    const QString back = QString::fromStdString(friends[0]);
    // The text is the linked page's link count, a slash, and 有 when one of its links comes back to
    // the shop or 无 when none does.
    EXPECT_EQ(getlzs(back, shop), testpages::text("4/有"));
    EXPECT_EQ(getlzs(back, "  " + shop.toUpper() + "\t"), testpages::text("4/有"))
        << "the audited address trimmed, compared ignoring case";
    EXPECT_EQ(getlzs(QString::fromStdString(friends[1]), shop), testpages::text("5/无"));
    EXPECT_EQ(getlzs(QString::fromStdString(friends[2]), shop), testpages::text("0/无"));
    // An unreachable site gives the same 0/无 as a page with no links, so the text alone cannot
    // tell the two apart.
    EXPECT_EQ(getlzs("127.0.0.1:1", shop), testpages::text("0/无"));
}

TEST_F(HarvestPage, AHostIsNofollowOnlyWhenEveryLinkToItIs) {
    // mixed.cn is linked once with nofollow and once without, so it still passes weight. fooled.cn
    // has rel=nofollow only in its query and its title, and neither counts. Upper-case REL and
    // HREF and unquoted values are read.
    const QString own = serve(
        "<a href=\"http://plain.cn/\">1</a>"
        "<a rel=\"nofollow\" href=\"http://paid.cn/\">2</a>"
        "<a href='http://ugc.cn/' rel='ugc noopener'>3</a>"
        "<A REL=SPONSORED HREF=http://ad.cn>4</A>"
        "<a rel=\"nofollow\" href=\"http://mixed.cn/a\">5</a><a href=\"http://mixed.cn/b\">6</a>"
        "<a href=\"http://fooled.cn/?rel=nofollow\" title=\"rel=nofollow\">7</a>");
    LinkTable table;
    EXPECT_EQ(getqty1(table, own), "6");
    const struct {
        const char *host;
        bool nofollow;
    } expected[] = {{"plain.cn", false}, {"paid.cn", true},   {"ugc.cn", true},
                    {"ad.cn", true},     {"mixed.cn", false}, {"fooled.cn", false}};
    // The loop runs over the rows the table actually has, so a missing row would go unnoticed
    // here; the count of 6 checked above guards against that.
    for (int i = 0; i < table.count(); ++i) {
        EXPECT_EQ(table.row(i).text(LF_HTTP), expected[i].host);
        EXPECT_EQ(table.row(i).nofollow, expected[i].nofollow) << expected[i].host;
    }
}

TEST(LinkBack, WhyALinkBackPassesNoWeight) {
    fakeweb::SimulatedWeb web;
    std::vector<fakeweb::FriendSite> sites = {
        {"plain.localhost", true, 2}, {"rel.localhost", true, 2},   {"meta.localhost", true, 2},
        {"gone.localhost", false, 2}, {"none.localhost", false, 0},
    };
    sites[1].linkBackRel = "nofollow";
    sites[2].metaNofollow = true;
    // gone.localhost writes no link back, so it has nothing to mark.
    sites[3].linkBackRel = "nofollow"; // no link back is written: nothing to mark
    const auto friends = fakeweb::installLinkAudit(web, "shop.localhost", sites);
    const QString shop = QString::fromStdString(web.siteAddress("shop.localhost"));
    // Each site that links back shows 3, its two links plus the link back. noWeight holds a flag
    // for why that link passes no weight: its own rel, or the page's robots meta tag.
    const struct {
        const char *text;
        unsigned noWeight;
        FailureKind cause;
    } expected[] = {
        {"3/有", 0, FailureKind::None},
        {"3/有", kNofollowLink, FailureKind::None},
        {"3/有", kNofollowPage, FailureKind::None},
        {"2/无", 0, FailureKind::None},
        {"0/无", 0, FailureKind::NoMatch}, // a relative link only: perhaps a blocked page
    };
    for (std::size_t i = 0; i < friends.size(); ++i) {
        const QString host = QString::fromStdString(friends[i]);
        const LinkBackFinding back = linkBackFinding(host, shop);
        EXPECT_EQ(back.found.text, testpages::text(expected[i].text)) << friends[i];
        EXPECT_EQ(back.noWeight, expected[i].noWeight) << friends[i];
        EXPECT_EQ(back.found.failure.kind, expected[i].cause) << friends[i];
        EXPECT_EQ(back.found.address, "http://" + host);
    }
    // A page with text but no links, here a captcha prompt, leaves a zero in doubt as NoMatch. A
    // page whose only links go to an excluded portal is a real zero with no failure.
    web.setHomePage("blank.localhost",
                    fakeweb::Reply{200, "<p>请输入验证码</p>", "text/html; charset=utf-8"});
    const LinkBackFinding blank =
        linkBackFinding(QString::fromStdString(web.siteAddress("blank.localhost")), shop);
    EXPECT_EQ(blank.found.text, testpages::text("0/无"));
    EXPECT_EQ(blank.found.failure.kind, FailureKind::NoMatch) << "no link at all: doubtful";
    web.setHomePage("portal.localhost",
                    fakeweb::Reply{200, "<a href=\"http://www.baidu.com/\">百度</a>",
                                   "text/html; charset=utf-8"});
    const LinkBackFinding portal =
        linkBackFinding(QString::fromStdString(web.siteAddress("portal.localhost")), shop);
    EXPECT_EQ(portal.found.text, testpages::text("0/无"));
    EXPECT_FALSE(portal.found.failure.failed()) << "links that all lead to portals: a real 0";
    // A 503 answer carrying a full friend page is still read. Its count of 2, one link plus the
    // link back, stands, and the status is kept as an HttpStatus failure.
    web.setHomePage("error.localhost",
                    fakeweb::Reply{503, fakeweb::friendHomePage(shop.toStdString(), true, 1),
                                   "text/html; charset=utf-8"});
    const LinkBackFinding error =
        linkBackFinding(QString::fromStdString(web.siteAddress("error.localhost")), shop);
    EXPECT_EQ(error.found.text, testpages::text("2/有"));
    EXPECT_EQ(error.found.failure.kind, FailureKind::HttpStatus) << "read off an error page";
    const LinkBackFinding unreachable = linkBackFinding("127.0.0.1:1", shop);
    EXPECT_EQ(unreachable.found.text, testpages::text("0/无"));
    // A site that cannot be reached gives 0/无 with a Refused failure instead of NoMatch.
    EXPECT_EQ(unreachable.found.failure.kind, FailureKind::Refused);
}

TEST(LinkBack, RobotsTxtThatKeepsTheEnginesOut) {
    fakeweb::SimulatedWeb web;
    const struct {
        const char *name;
        const char *robots; // nullptr: no robots.txt (404)
        unsigned noWeight;
    } cases[] = {
        {"all.localhost", "User-agent: *\nDisallow: /\n", kRobotsForbid},
        {"baidu.localhost", "User-agent: Baiduspider\nDisallow: /\n", kRobotsForbid},
        {"google.localhost", "User-agent: Googlebot\r\nDisallow: /\r\n", kRobotsForbid},
        {"other.localhost", "User-agent: BadBot\nDisallow: /\n", 0},
        {"part.localhost", "User-agent: *\nDisallow: /admin/\n", 0},
        {"missing.localhost", nullptr, 0},
    };
    for (const auto &c : cases) {
        if (c.robots)
            web.setRobotsTxt(c.name, fakeweb::Reply{200, c.robots, "text/plain"});
        // robotsNoWeight fetches the site's robots.txt. It gives kRobotsForbid when the whole site
        // is shut to every robot, to Baiduspider or to Googlebot. It gives 0 for a rule on one
        // folder, a rule for another robot, or a missing file.
        EXPECT_EQ(robotsNoWeight(QString::fromStdString(web.siteAddress(c.name))), c.noWeight)
            << c.name;
    }
    EXPECT_EQ(robotsNoWeight("127.0.0.1:1"), 0u) << "a site that cannot be asked forbids nothing";
}

// A server error or no answer at all: the engines take the whole site as shut while
// it lasts, so the link back is in doubt. Any 4xx is no robots.txt: every robot welcome.
TEST(LinkBack, ARobotsTxtThatCannotBeReadLeavesTheLinkBackInDoubt) {
    fakeweb::SimulatedWeb web;
    // This 4096-byte body is cut off by the server part-way through, so the file never arrives
    // whole.
    fakeweb::Reply cut{200, std::string(4096, '#'), "text/plain"};
    cut.delivery = fakeweb::Reply::Delivery::CloseMidBody;
    const struct {
        const char *name;
        fakeweb::Reply robots;
        FailureKind failure;
        const char *cause; // the cause in the user's words; "" for none
    } cases[] = {
        {"busy.localhost",
         {503, "busy", "text/plain"},
         FailureKind::RobotsUnreadable,
         "robots.txt 暂时无法读取（服务器返回 503），搜索引擎此时会视为全站禁止"},
        {"broken.localhost",
         {500, "", "text/plain"},
         FailureKind::RobotsUnreadable,
         "robots.txt 暂时无法读取（服务器返回 500），搜索引擎此时会视为全站禁止"},
        {"cut.localhost", cut, FailureKind::RobotsUnreadable,
         "robots.txt 暂时无法读取（连接中断，页面没有完整收到），搜索引擎此时会视为全站禁止"},
        {"forbidden.localhost",
         {403, "User-agent: *\nDisallow: /\n", "text/plain"},
         FailureKind::None,
         ""},
        {"gone.localhost", {410, "", "text/plain"}, FailureKind::None, ""},
        {"loop.localhost",
         {302, "", "text/plain", {{"Location", "/robots.txt"}}},
         FailureKind::None,
         ""},
        {"open.localhost",
         {200, "User-agent: *\nDisallow: /admin/\n", "text/plain"},
         FailureKind::None,
         ""},
    };
    // A 5xx status or a cut body is RobotsUnreadable. A 403 whose body shuts everything is not
    // read, because any 4xx counts as no file, and a redirect back to itself ends with no failure.
    for (const auto &c : cases) {
        web.setRobotsTxt(c.name, c.robots);
        const Outcome found = robotsFinding(QString::fromStdString(web.siteAddress(c.name)));
        EXPECT_EQ(found.failure.kind, c.failure) << c.name;
        EXPECT_EQ(describeFailure(found.failure), QString::fromUtf8(c.cause)) << c.name;
        EXPECT_EQ(found.noWeight, 0u) << c.name << ": a doubt is no reason";
    }
    const Outcome refused = robotsFinding("127.0.0.1:1");
    EXPECT_EQ(
        describeFailure(refused.failure),
        QStringLiteral("robots.txt 暂时无法读取（无法连接服务器），搜索引擎此时会视为全站禁止"));
    // Failing to connect is described like a server error, and weightOf ranks it Doubtful.
    EXPECT_EQ(weightOf(refused.failure), FailureWeight::Doubtful);
}

// The file is read in octets as UTF-8, whatever the server declares: a byte-order
// mark cut short or a declared character set leave its rules standing.
TEST(LinkBack, ARobotsTxtIsReadFromItsBytes) {
    fakeweb::SimulatedWeb web;
    // The body begins with only two of the three UTF-8 byte-order mark bytes, and the header
    // claims gbk; the Disallow: /$ rule still shuts the site.
    web.setRobotsTxt("bom.localhost",
                     {200, "\xEF\xBBUser-agent: *\nDisallow: /$\n", "text/plain; charset=gbk"});
    EXPECT_EQ(robotsNoWeight(QString::fromStdString(web.siteAddress("bom.localhost"))),
              unsigned(kRobotsForbid));
}

} // namespace
