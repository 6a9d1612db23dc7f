/*
 * Holds the demo's fixed data: the sample site's friends, the no-weight reason bits each friend
 * should earn, the faults that make two services fail, and the controls expected to fail. The two
 * lists live in function-local statics that are built once, on first call, and shared by the
 * demo's check and history code. installDemoWeb must run before any run so that the simulated web
 * serves these pages.
 */
#include "demo_data.h"

#include "linkaudit/audit_run.h"

namespace demo {

namespace {

// ChinaRank's answer to too many questions: a page, but no rank in it.
constexpr char kCaptchaPage[] =
    "<html><head><meta charset=\"utf-8\"><title>ChinaRank</title></head><body>"
    "<p>请输入验证码后继续访问</p><img src=\"/captcha.jpg\"></body></html>";

// Body of the reply Yahoo's sitemap service gives under its fault, with status 503.
constexpr char kYahooClosed[] = "<html><head><title>503 Service Unavailable</title></head><body>"
                                "<h1>Service Unavailable</h1></body></html>";

} // namespace

const std::vector<fakeweb::FriendSite> &demoFriends() {
    // The six friends are built once. Four of them are then altered in place, each showing one way
    // a link can lose weight.
    static const std::vector<fakeweb::FriendSite> friends = [] {
        std::vector<fakeweb::FriendSite> sites = {
            {"teahouse.localhost", true, 4},   {"puer-market.localhost", true, 9},
            {"ceramics.localhost", false, 6},  {"travel-yunnan.localhost", true, 2},
            {"kungfu-tea.localhost", true, 0}, {"green-leaf.localhost", true, 7},
        };
        sites[0].linkBackRel = "nofollow";
        sites[1].ourLinkRel = "sponsored";
        sites[3].metaNofollow = true;
        sites[5].robotsTxt = "# keep one engine out\nUser-agent: Baiduspider\nDisallow: /\n\n"
                             "User-agent: *\nDisallow: /admin/\n";
        return sites;
    }();
    return friends;
}

// Each cause adds its own bit. green-leaf has only a robots.txt, so it gets kRobotsForbid alone.
// Any non-empty robots text sets that bit, whatever the text says.
unsigned noWeightOf(const fakeweb::FriendSite &site) {
    unsigned reasons = 0;
    if (!site.linkBackRel.empty())
        reasons |= tolvera::kNofollowLink;
    if (site.metaNofollow)
        reasons |= tolvera::kNofollowPage;
    if (!site.robotsTxt.empty())
        reasons |= tolvera::kRobotsForbid;
    return reasons;
}

void installDemoWeb(fakeweb::SimulatedWeb &web) {
    const std::string site = web.siteAddress(kSampleSite);
    fakeweb::installLinkAudit(web, kSampleSite, demoFriends());
    web.rankSite(kSampleKeyword, site, 7, 12);
    // Each fault rewrites every reply from that service, so these two figures fail on every run.
    web.server(tolvera::EP_YAHOO_SITEMAP).setFault([](fakeweb::Reply &reply) {
        reply = fakeweb::Reply{503, kYahooClosed};
    });
    web.server(tolvera::EP_CHINARANK).setFault([](fakeweb::Reply &reply) {
        reply = fakeweb::Reply{200, kCaptchaPage, "text/html; charset=utf-8"};
    });
}

// Each control must match a widget's object name, since demo_check finds entries by objectName.
const std::vector<ExpectedFailure> &expectedFailures() {
    static const std::vector<ExpectedFailure> failures = {
        {"TXTYH1", false},
        {"TXTYH2", false},
        {"Edit7", true},
    };
    return failures;
}

} // namespace demo
