/*
 * Writes the HTML of the simulated ranking and search pages. The PageRank, Alexa and Baidu keyword
 * pages are written in UTF-8 and passed through gb2312, so they go out as GBK bytes that match
 * their meta charset. The plain home page stays UTF-8 and says so. greenLine supplies the green
 * address line under each Baidu result.
 */
#include "rank_pages.h"

#include "page_bytes.h"
#include "service_pages.h"

namespace fakeweb {

namespace {

// Bold host, then a slash and the rest, all in green: greenLine("a.cn", "x 1") reads a.cn/x 1.
std::string greenLine(const std::string &host, const std::string &rest) {
    return "<font color=\"#008000\"><b>" + host + "</b>/" + rest + "</font>";
}

} // namespace

std::string pageRankPage(const std::string &site, int pageRank) {
    // The single digit feeds the badge image name (pr3.gif for 3), its alt text and the link text.
    const std::string pr = std::to_string(pageRank);
    return gb2312("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                  "charset=gb2312\">\n<title>PR查询 - " +
                  site +
                  "</title></head>\n"
                  "<body><div class=\"result\">" +
                  site + " 的 Google PageRank：<a href=\"/getpr.asp?queryurl=" + site +
                  "\" target=\"_blank\"><img src=\"/images/pr" + pr + ".gif\" alt=\"PR" + pr +
                  "\" border=\"0\">" + pr +
                  "</a></div>\n"
                  "<p><a href=\"/\">返回PR查询首页</a></p></body></html>\n");
}

std::string alexaSearchPage(const std::string &site, long rank) {
    // The same link to the site's trafficstats anchor wraps the name, the rank and the details
    // cell.
    const std::string link = "<a href=\"/siteinfo/" + site + "#trafficstats\">";
    // The rank is written with thousands separators, after a line break inside its link.
    return gb2312("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                  "charset=gb2312\"><title>Alexa中文网 - " +
                  site +
                  "</title></head>\n"
                  "<body><table class=\"sites\"><tr><th>网站</th><th>综合排名</th><th></th></tr>\n"
                  "<tr><td>" +
                  link + site + "</a></td>\n<td class=\"rank\">" + link + "\n" +
                  withSeparators(rank) + "</a></td>\n<td>" + link +
                  "查看详情</a></td></tr>\n"
                  "</table></body></html>\n");
}

std::string homePage(const std::string &title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" + title +
           "</title>\n</head><body><h1>" + title + "</h1><p>欢迎光临</p></body></html>\n";
}

// Three results: a tool site, the host's home page with the snapshot date and a cache link, and
// its about page.
std::string baiduKeywordPage(const std::string &host, const std::string &snapshotDate) {
    return gb2312(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">\n"
        "<title>百度搜索_" +
        host +
        "</title></head><body>\n"
        "<td align=\"right\" nowrap>找到相关网页约3篇，用时0.001秒</td>\n"
        "<table id=\"1\"><tr><td class=f><a href=\"http://tools.example.net/?q=" +
        host + "\">站长工具</a><br>\n" +
        greenLine("tools.example.net", "?q=" + host + " 2026-11-02") +
        "</td></tr></table>\n"
        "<table id=\"2\"><tr><td class=f><a href=\"http://" +
        host + "/\">首页</a><br>\n" + greenLine(host, " " + snapshotDate) +
        " - <a href=\"http://cache.baidu.com/c?m=1\" class=\"m\">百度快照</a></td></tr></table>\n"
        "<table id=\"3\"><tr><td class=f><a href=\"http://" +
        host + "/about.html\">关于我们</a><br>\n" + greenLine(host, "about.html 2026-10-15") +
        "</td></tr></table>\n</body></html>\n");
}

} // namespace fakeweb
