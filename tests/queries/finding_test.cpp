// Why a query gave its failure text: one cause for each way a page can fail to
// give its value, told apart from a real value (a real zero included). The
// Part-named functions keep their texts; the findings add the cause and address.
#include "fake_web.h"
#include "fetch/getqty.h"
#include "overview/keyword_rank.h"
#include "pictures.h"
#include "platform/http_client.h"
#include "queries/getters.h"
#include "queries/result_texts.h"
#include "queries/thumbnail.h"
#include "refusing_port.h"
#include "service_fixture.h"
#include "test_pages.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

// Captures the text between resultbarnum: and -->; the "1,234" served below comes back as "1234".
constexpr char16_t kCountPattern[] = u"<!--resultbarnum:([\\s\\S]+?)-->";

// Shortens the request limits for one test and restores them after.
class ShortLimits {
public:
    // Keeps the current limits and shortens only the total timeout to 400 ms; the destructor puts
    // the saved limits back when the scope ends, so later tests run with the normal limits.
    ShortLimits()
        : saved_(httpLimits()) {
        HttpLimits limits = saved_;
        limits.totalTimeoutMs = 400;
        setHttpLimits(limits);
    }
    ~ShortLimits() { setHttpLimits(saved_); }

private:
    HttpLimits saved_;
};

// An HTML reply declared as UTF-8, with the given status and, when one is passed, a delivery mode.
fakeweb::Reply page(int status, std::string body, fakeweb::Reply::Delivery delivery = {}) {
    fakeweb::Reply reply{status, std::move(body), "text/html; charset=utf-8"};
    reply.delivery = delivery;
    return reply;
}

// Named apart from the Finding type, which the fixture's own name would otherwise hide inside the
// test bodies.
class Finding_ : public testpages::ServiceTest {};

// Each route stands for one cause. A status alone is no failure when the count is on the page, as
// the 503 case shows, and /huge is one byte over 16 MiB.
TEST_F(Finding_, EveryCauseOfACountThatIsNoValue) {
    const std::string counted = "<p><!--resultbarnum:1,234--></p>";
    web.route("/count", page(200, counted));
    web.route("/zero", page(200, "<!--resultbarnum:0-->"));
    web.route("/blocked", page(200, "<p>请输入验证码</p>"));
    web.route("/forbidden", page(403, "<h1>forbidden</h1>"));
    web.route("/unavailable-but-counted", page(503, counted));
    web.route("/huge", page(200, std::string(16 * 1024 * 1024 + 1, 'x')));
    web.route("/cut", page(200, std::string(100'000, 'x'), fakeweb::Reply::Delivery::CloseMidBody));
    web.route("/klingon", fakeweb::Reply{200, "<p>x</p>", "text/html; charset=klingon"});
    fakeweb::Reply silent = page(200, counted);
    silent.latency = std::chrono::seconds(5);
    web.route("/silent", silent);
    // A local port where nothing accepts, so the cause is Refused rather than HostNotFound.
    const testsupport::RefusingPort refusing;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/count").arg(refusing.port());

    const struct {
        const char *name;
        QString address;
        QString text;
        FailureKind cause;
        long status;
    } cases[] = {
        {"a count", base() + "/count", "1234", FailureKind::None, 0},
        {"a real zero", base() + "/zero", "0", FailureKind::None, 0},
        {"a page without the count", base() + "/blocked", "0", FailureKind::NoMatch, 0},
        {"an error page without it", base() + "/forbidden", "0", FailureKind::HttpStatus, 403},
        {"an error page with it", base() + "/unavailable-but-counted", "1234", FailureKind::None,
         0},
        {"nothing listens", refused, "0", FailureKind::Refused, 0},
        {"no such host", testpages::unresolvableHost() + "/s", "0", FailureKind::HostNotFound, 0},
        {"a body over the cap", base() + "/huge", "0", FailureKind::BodyTooLarge, 0},
        {"closed mid-body", base() + "/cut", "0", FailureKind::ConnectionLost, 0},
        {"an unknown charset", base() + "/klingon", "0", FailureKind::Undecodable, 0},
        {"not an http address", QStringLiteral("ftp://127.0.0.1/x"), "0", FailureKind::BadAddress,
         0},
    };
    for (const auto &c : cases) {
        // Every case also checks that the address is echoed and that getqty returns the same text
        // as the finding.
        const Finding found = qtyFinding(c.address, "utf-8", QString::fromUtf16(kCountPattern));
        EXPECT_EQ(found.text, c.text) << c.name;
        EXPECT_EQ(found.failure.kind, c.cause) << c.name;
        EXPECT_EQ(found.failure.status, c.status) << c.name;
        EXPECT_EQ(found.address, c.address) << c.name;
        EXPECT_EQ(getqty(c.address, "utf-8", QString::fromUtf16(kCountPattern)), c.text) << c.name;
    }

    // Set only after the table, so those cases run under normal limits; the route's 5 s latency
    // outlasts the 400 ms budget, giving TimedOut.
    const ShortLimits shortLimits;
    const Finding late = qtyFinding(base() + "/silent", "utf-8", QString::fromUtf16(kCountPattern));
    EXPECT_EQ(late.text, "0");
    EXPECT_EQ(late.failure.kind, FailureKind::TimedOut);
}

TEST_F(Finding_, APatternThatFailsIsNoMissingValue) {
    web.route("/count", page(200, "<!--resultbarnum:7-->"));
    // A pattern that does not compile is PatternError, not NoMatch, though the text is the same
    // "0".
    const Finding found = qtyFinding(base() + "/count", "utf-8", "([unclosed");
    EXPECT_EQ(found.text, "0");
    EXPECT_EQ(found.failure.kind, FailureKind::PatternError);
}

TEST_F(Finding_, TheCausesInTheUsersWords) {
    const struct {
        Failure failure;
        const char *words;
        FailureWeight weight;
    } cases[] = {
        {{FailureKind::TimedOut}, "请求超时", FailureWeight::Certain},
        {{FailureKind::Refused}, "无法连接服务器", FailureWeight::Certain},
        {{FailureKind::HttpStatus, 403}, "服务器返回 403", FailureWeight::Certain},
        {{FailureKind::NoMatch}, "页面中没有找到结果", FailureWeight::Doubtful},
        {{}, "", FailureWeight::None},
    };
    for (const auto &c : cases) {
        const QString said = describeFailure(c.failure);
        // startsWith leaves room for detail after the words; an empty Failure must give empty
        // text.
        EXPECT_TRUE(*c.words ? said.startsWith(QString::fromUtf8(c.words)) : said.isEmpty())
            << c.words;
        // NoMatch is only Doubtful because a page without the count may be a real zero.
        EXPECT_EQ(weightOf(c.failure), c.weight) << c.words;
    }
    // A page without the count may be a real zero or a blocked query: it says both.
    const QString noMatch = describeFailure({FailureKind::NoMatch});
    EXPECT_TRUE(noMatch.contains(u"为 0") && noMatch.contains(u"拦截")) << noMatch.toStdString();
}

TEST_F(Finding_, GettersKeepTheirTextsAndGainTheCause) {
    // Sends the PR lookup to the fake server; the 404 keeps the kNotFound text, and the finding
    // adds the status and the full asked address with its query.
    pointAt({EP_PR_LOOKUP});
    web.route("/getpr.asp", page(404, "<h1>no such page</h1>"));
    const Finding pr = prFinding("example.com");
    EXPECT_EQ(pr.text, QString::fromUtf16(kNotFound));
    EXPECT_EQ(pr.failure.kind, FailureKind::HttpStatus);
    EXPECT_EQ(pr.failure.status, 404);
    EXPECT_EQ(pr.address, base() + "/getpr.asp?queryurl=example.com&show=1");

    web.route("/home", page(200, "<title>晨光茶叶</title>"));
    // A page that yields its value carries no failure.
    const Finding title = titleFinding(base() + "/home");
    EXPECT_EQ(title.text, "晨光茶叶");
    EXPECT_FALSE(title.failure.failed());
}

TEST_F(Finding_, APositionOfZeroIsAValueNoEntriesIsNot) {
    const QString entry = QStringLiteral("<font color=\"#008000\">%1/ 2026-1-1</font>");
    web.route("/elsewhere", page(200, (entry.arg("a.cn") + entry.arg("b.cn")).toStdString()));
    web.route("/empty", page(200, "<p>没有找到</p>"));
    // Entries that do not show shop.cn give "0" with no failure; a page with no entries gives
    // kNoEntries and NoMatch.
    const QString pattern = QString::fromUtf16(kBaiduRank.entryPattern);
    const Finding absent = phFinding("shop.cn", base() + "/elsewhere", "x", "utf-8", pattern);
    EXPECT_EQ(absent.text, "0");
    EXPECT_FALSE(absent.failure.failed());
    const Finding none = phFinding("shop.cn", base() + "/empty", "x", "utf-8", pattern);
    EXPECT_EQ(none.text, QString::fromUtf16(kNoEntries));
    EXPECT_EQ(none.failure.kind, FailureKind::NoMatch);
}

TEST_F(Finding_, AThumbnailSaysWhyThereIsNone) {
    // Routes the thumbnail endpoint here. Only the JPEG decodes, the PNG is NotAPicture, and the
    // 302 counts as a status failure; every finding carries the asked address with the site in q.
    pointAt({EP_THUMBNAIL});
    const struct {
        const char *name;
        fakeweb::Reply reply;
        FailureKind cause;
    } cases[] = {
        {"a JPEG", fakeweb::Reply{200, fakeweb::jpegPicture(16, 16), "image/jpeg"},
         FailureKind::None},
        {"a PNG", fakeweb::Reply{200, fakeweb::pngPicture(), "image/png"},
         FailureKind::NotAPicture},
        {"a redirect", fakeweb::Reply{302, "", "text/html", {{"Location", "/elsewhere"}}},
         FailureKind::HttpStatus},
    };
    for (const auto &c : cases) {
        web.route("/webthumb.php", c.reply);
        const ThumbnailFinding found = thumbnailFinding("example.com");
        EXPECT_EQ(found.picture.has_value(), c.cause == FailureKind::None) << c.name;
        EXPECT_EQ(found.failure.kind, c.cause) << c.name;
        EXPECT_EQ(found.address, base() + "/webthumb.php?q=http://example.com") << c.name;
    }
}

} // namespace
