// The page request exactly as the server sees it.
#include "fake_web.h"
#include "fetch/gethtml.h"
#include "platform/http_client.h"
#include "public_site.h"
#include "refusing_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Headers = fakeweb::HeaderList;

TEST(PageRequest, SendsGetWithTheThreeHeadersInOrderAndNothingElse) {
    fakeweb::FakeWeb web;
    web.route("/s", fakeweb::Reply{200, "<p>ok</p>"});

    tolvera::getHTML(QString::fromStdString(web.base() + "/s?wd=site:example.com&lm=7"), "GB2312");

    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/s?wd=site:example.com&lm=7");
    const Headers expected = {
        {"Host", "127.0.0.1:" + std::to_string(web.port())},
        {"If-Modified-Since", "0"},
        {"User-Agent", "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)"},
        {"Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"},
    };
    EXPECT_EQ(requests[0].headers, expected);
}

TEST(PageRequest, FollowsRedirectsButNotForever) {
    fakeweb::FakeWeb web;
    web.route("/old", fakeweb::Reply{302, "", "text/html", {{"Location", "/new"}}});
    web.route("/new", fakeweb::Reply{200, "<p>MOVED</p>", "text/html; charset=utf-8"});
    web.route("/loop", fakeweb::Reply{302, "", "text/html", {{"Location", "/loop"}}});

    EXPECT_EQ(tolvera::getHTML(QString::fromStdString(web.base() + "/old"), "utf-8"),
              QStringLiteral("<p>moved</p>"));
    web.clearRequests();
    EXPECT_EQ(tolvera::getHTML(QString::fromStdString(web.base() + "/loop"), "utf-8"),
              QString::fromUtf16(tolvera::kFetchFailure));
    EXPECT_EQ(web.requests().size(), 6u); // the first request and five redirects followed
}

tolvera::AddressReach reachOfText(const char *address) {
    sockaddr_in v4{};
    if (inet_pton(AF_INET, address, &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        return tolvera::reachOf(reinterpret_cast<const sockaddr *>(&v4));
    }
    sockaddr_in6 v6{};
    EXPECT_EQ(inet_pton(AF_INET6, address, &v6.sin6_addr), 1) << address;
    v6.sin6_family = AF_INET6;
    return tolvera::reachOf(reinterpret_cast<const sockaddr *>(&v6));
}

TEST(RedirectRule, AddressesAreToldByHowNearTheyLie) {
    using tolvera::AddressReach;
    const struct {
        const char *address;
        AddressReach reach;
    } cases[] = {
        {"8.8.8.8", AddressReach::Public},
        {"172.32.0.1", AddressReach::Public},
        {"100.128.0.1", AddressReach::Public},
        {"2001:db8::1", AddressReach::Public},
        {"10.1.2.3", AddressReach::PrivateNetwork},
        {"172.16.0.1", AddressReach::PrivateNetwork},
        {"172.31.255.254", AddressReach::PrivateNetwork},
        {"192.168.1.1", AddressReach::PrivateNetwork},
        {"169.254.169.254", AddressReach::PrivateNetwork},
        {"100.64.0.1", AddressReach::PrivateNetwork},
        {"fd12:3456::1", AddressReach::PrivateNetwork},
        {"fe80::1", AddressReach::PrivateNetwork},
        {"::ffff:192.168.0.1", AddressReach::PrivateNetwork},
        {"127.0.0.1", AddressReach::ThisMachine},
        {"127.200.0.9", AddressReach::ThisMachine},
        {"0.0.0.0", AddressReach::ThisMachine},
        {"::1", AddressReach::ThisMachine},
        {"::", AddressReach::ThisMachine},
        {"::ffff:127.0.0.1", AddressReach::ThisMachine},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reachOfText(c.address), c.reach) << c.address;
}

// A public site may not send the request on to this machine (or the user's own
// network): the request fails with its own cause, and nothing reaches the target.
TEST(RedirectRule, APublicSiteCannotRedirectToThisMachine) {
    fakeweb::FakeWeb local;
    local.route("/admin", fakeweb::Reply{200, "<p>router</p>"});
    const testsupport::RedirectingPublicSite site(local.base() + "/admin");

    tolvera::HttpRequest request;
    request.address = QString::fromStdString("http://" + site.host() + "/");
    const tolvera::HttpResponse response = tolvera::httpGet(request);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.transfer, tolvera::TransferError::UnsafeRedirect);
    EXPECT_TRUE(local.requests().empty());
    // A page on this machine still redirects within it.
    EXPECT_EQ(tolvera::getHTML(QString::fromStdString(local.base() + "/admin"), "utf-8"),
              QStringLiteral("<p>router</p>"));
}

// A request that this machine has no descriptor for is this machine's failure,
// never the site's ("could not connect").
TEST(PageRequest, NoDescriptorLeftIsThisMachinesShortage) {
    // No server: with a descriptor the connect would be refused, the site's failure.
    // (A server in this process would have to live under the limit too.)
    const testsupport::RefusingPort port;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree); // no new descriptor fits under it
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);

    tolvera::HttpRequest request;
    request.address = QStringLiteral("http://127.0.0.1:%1/").arg(port.port());
    const tolvera::HttpResponse response = tolvera::httpGet(request);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.transfer, tolvera::TransferError::LocalShortage)
        << response.error.toStdString();
}

} // namespace
