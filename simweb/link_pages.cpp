/*
 * Builds the pages of a simulated friend-link audit: the audited site's home page, with friend
 * links written several ways among other kinds of link, and each friend's home page, with or
 * without a link back. installLinkAudit puts fixed pages on a SimulatedWeb. FriendSlice serves
 * numbered friends, friendN.localhost, from its own FakeWeb, building each page on request from
 * the Host header. A slice's pages link back only after linkBackTo, and it serves the audited page
 * only after serveAudited; both write state that its request threads read under one mutex.
 */
#include "link_pages.h"

#include <algorithm>
#include <charconv>
#include <httplib.h>
#include <mutex>

namespace fakeweb {

namespace {

// The ways a page links to a friend, taken in turn.
std::string friendLink(const std::string &address, std::size_t i) {
    // Only form 1 uses the upper-case address; the others write it as given.
    std::string upper = address;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // i = 7 takes form 2: a newline inside the tag, CRLF before title and no slash after the host.
    // Forms 1 and 3 add a query, and forms 1 and 4 add a path.
    switch (i % 5) {
    case 0:
        return "<a href=\"http://" + address + "/\" target=\"_blank\">友情链接" +
               std::to_string(i) + "</a>";
    case 1:
        return "<A HREF='HTTP://" + upper + "/index.html?from=shop'>合作伙伴</A>";
    case 2:
        return "<a\nhref=\"http://" + address + "\"\r\ntitle=\"友情链接\">好站推荐</a>";
    case 3:
        return "<a href=http://" + address + "?ref=1 target=_blank>链接</a>";
    default:
        return "<a class=\"link\" href=\"http://" + address + "/news/list.html\">新闻</a>";
    }
}

constexpr char kFriendPrefix[] = "friend";
constexpr char kSiteSuffix[] = ".localhost";

// The friend's number in a host name "friendN.localhost" (any port); 0 for any other.
int friendNumber(const std::string &host) {
    // The port goes from the last ':'; a host with no ':' is kept whole.
    const std::string name = host.substr(0, host.rfind(':'));
    const std::string_view prefix = kFriendPrefix;
    const std::string_view suffix = kSiteSuffix;
    // The name must be longer than prefix and suffix together, so "friend.localhost" gives 0;
    // "friend12.localhost:8080" gives 12.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const char *begin = name.data() + prefix.size();
    const char *end = name.data() + name.size() - suffix.size();
    int number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // Every character between prefix and suffix must be read: "friend1x.localhost" stops at x and
    // gives 0.
    return error == std::errc() && stop == end ? number : 0;
}

} // namespace

FriendSite numberedFriend(int i) {
    // The second and third values are i % 3 != 0 and 1 + i % 7: for 3, false and 4; for 4, true
    // and 5.
    return {kFriendPrefix + std::to_string(i) + kSiteSuffix, i % 3 != 0, 1 + i % 7};
}

namespace {

// The link with a rel attribute before its href, as some pages write it.
std::string withRel(std::string link, const std::string &rel) {
    if (rel.empty())
        return link;
    // The first space or newline after "<a" ends the tag name, and rel goes right after it. "<a
    // href=…" becomes "<a rel="x" href=…", and form 2's "<a\nhref" gets rel after the newline.
    const std::size_t tagEnd = link.find_first_of(" \n", 2);
    return link.insert(tagEnd + 1, "rel=\"" + rel + "\" ");
}

} // namespace

std::string auditedHomePage(const std::string &auditedAddress,
                            const std::vector<std::string> &friendAddresses,
                            const std::vector<std::string> &linkRels) {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
        "<title>晨光茶叶商城 - 首页</title>\n"
        "<link href=\"/style.css\" rel=\"stylesheet\"></head><body>\n"
        "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/about.html\">关于我们</a> "
        "<a href=\"http://" +
        auditedAddress +
        "/news/\">新闻</a> <a href=\"https://pay.localhost/\">安全支付</a></div>\n"
        "<p>联系我们：<a href=\"mailto:service@shop.localhost\">邮件</a> "
        "<a href=\"javascript:void(0)\">在线客服</a></p>\n"
        "<div class=\"friends\">友情链接：\n";
    // Rels pair with friends by index; friends past the end of linkRels get none.
    for (std::size_t i = 0; i < friendAddresses.size(); ++i) {
        page += withRel(friendLink(friendAddresses[i], i),
                        i < linkRels.size() ? linkRels[i] : std::string()) +
                "\n";
        if (i == 0) // the same host again, another path: no second row
            page += "<a href=\"http://" + friendAddresses[0] + "/about.html\">再次</a>\n";
    }
    // The links after the friends name hosts that are in no friend list, one with another domain
    // only in its title.
    page += "<a href=\"http://www.baidu.com/\">百度</a> "
            "<a href=\"http://portal.localhost/\" title=\"新浪 sina.com.cn\">门户</a>\n"
            "</div>\n<p><a href=\"http://www.miibeian.gov.cn/\" target=\"_blank\">"
            "京ICP备00000000号</a></p>\n</body></html>\n";
    return page;
}

std::string friendHomePage(const std::string &auditedAddress, bool linksBack, int otherLinks,
                           const std::string &linkBackRel, bool metaNofollow) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n";
    // Writes content before name and capitalises Robots.
    if (metaNofollow)
        page += "<meta content=\"noindex, nofollow\" name=\"Robots\">\n";
    page += "<title>友站 - 首页</title></head><body>\n<ul>\n";
    for (int i = 0; i < otherLinks; ++i)
        page += "<li><a href=\"http://partner" + std::to_string(i) +
                ".example.net/\" target=\"_blank\">伙伴" + std::to_string(i) + "</a></li>\n";
    // The link back gets its rel through withRel, the same way as the audited page's friend links.
    if (linksBack)
        page += "<li>" +
                withRel("<a href=\"http://" + auditedAddress + "/\">晨光茶叶</a>", linkBackRel) +
                "</li>\n";
    return page + "</ul>\n<a href=\"/contact.html\">联系</a></body></html>\n";
}

std::vector<std::string> installLinkAudit(SimulatedWeb &web, const std::string &auditedName,
                                          const std::vector<FriendSite> &friends) {
    // Every address comes from web.siteAddress, in the same form the audited page then links to.
    const std::string audited = web.siteAddress(auditedName);
    std::vector<std::string> addresses;
    std::vector<std::string> ourRels;
    for (const FriendSite &site : friends) {
        const std::string address = web.siteAddress(site.name);
        addresses.push_back(address);
        ourRels.push_back(site.ourLinkRel);
        web.setHomePage(site.name, Reply{200,
                                         friendHomePage(audited, site.linksBack, site.otherLinks,
                                                        site.linkBackRel, site.metaNofollow),
                                         "text/html; charset=utf-8"});
        // An empty robotsTxt leaves the site's robots.txt as the SimulatedWeb has it.
        if (!site.robotsTxt.empty())
            web.setRobotsTxt(site.name, Reply{200, site.robotsTxt, "text/plain"});
        // forgetPageRank is called only for friends whose pageRankKnown is false.
        if (!site.pageRankKnown)
            web.forgetPageRank(address);
    }
    // Set last because the audited page needs every friend's address; they are listed in the order
    // of friends, which is also the order returned.
    web.setHomePage(auditedName, Reply{200, auditedHomePage(audited, addresses, ourRels),
                                       "text/html; charset=utf-8"});
    return addresses;
}

struct FriendSlice::Pages {
    std::mutex lock;
    std::string auditedAddress; // empty: no page links back yet
    std::string auditedName;
    std::string auditedPage;

    // The Host header without its port decides. The audited name gets the stored page, a friend
    // number in [first, last] gets a page built now, and anything else gets a 404.
    Reply find(const std::string &host, int first, int last) {
        std::string linkBack;
        {
            const std::lock_guard guard(lock);
            if (!auditedName.empty() && host.substr(0, host.rfind(':')) == auditedName)
                return Reply{200, auditedPage, "text/html; charset=utf-8"};
            // auditedAddress is copied under the lock and the page is built after it, so building
            // a page never blocks linkBackTo.
            linkBack = auditedAddress;
        }
        const int number = friendNumber(host);
        if (number < first || number > last)
            return Reply{404, "<html><body>no such site</body></html>"};
        const FriendSite site = numberedFriend(number);
        // A friend links back only when its number allows it and linkBackTo has given an address;
        // the remaining arguments stay at their defaults.
        return Reply{200,
                     friendHomePage(linkBack, site.linksBack && !linkBack.empty(), site.otherLinks),
                     "text/html; charset=utf-8"};
    }
};

FriendSlice::FriendSlice(int first, int last, std::chrono::milliseconds latency)
    : pages_(std::make_shared<Pages>())
    , web_(std::make_unique<FakeWeb>(FakeWeb::Options{false, std::max(0, last - first + 1) + 64})) {
    web_->setLatency(latency);
    // The only route is "/"; other paths get FakeWeb's 404. The lambda holds pages_ by shared
    // pointer, so Pages lives as long as the server keeps the handler.
    web_->route("/", [pages = pages_, first, last](const httplib::Request &req) {
        return pages->find(req.get_header_value("Host"), first, last);
    });
}

FriendSlice::~FriendSlice() = default;

int FriendSlice::port() const {
    return web_->port();
}

void FriendSlice::linkBackTo(const std::string &auditedAddress) {
    const std::lock_guard guard(pages_->lock);
    pages_->auditedAddress = auditedAddress;
}

std::string FriendSlice::serveAudited(const std::string &name,
                                      const std::vector<std::string> &friendAddresses) {
    // The audited site is named with this slice's port, so its links and the friends' links back
    // point at this same server.
    const std::string address = name + ":" + std::to_string(port());
    // Built before the lock is taken; name and page are then set together under it, so a request
    // never sees one without the other.
    std::string page = auditedHomePage(address, friendAddresses);
    const std::lock_guard guard(pages_->lock);
    pages_->auditedName = name;
    pages_->auditedPage = std::move(page);
    return address;
}

} // namespace fakeweb
