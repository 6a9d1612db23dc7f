// Timing harness for the sizes a hostile or careless site can send, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/hostile_size_bench
//       [linked-links] [robots-groups] [home-links]
// The home pages come from the simulated web on 127.0.0.1, answering at once; the
// robots.txt is read from memory.
// (a) a linked site's home page of 250,000 distinct links, then the link back:
//     linkBackFinding from the request to the result (target <= 2 s);
// (b) a robots.txt of 300,000 "User-agent: *" lines then 300,000 "Disallow: /"
//     (about 7 MiB) read by robotsFileForbidsSite (target <= 1 s);
// (c) getqty1 alone on an audited home page of 20,000 friend links (target <= 1 s),
//     and beside it the window's time from the click on 查询 (Button4) to the
//     harvest and to the grid laid out with the workers handed on (no target). The
//     audit is stopped (Button5) as soon as it is launched, and the program ends as
//     the real one does, waiting for every worker through endAllThreads.
// The sizes are arguments so that a slow build can be timed on smaller ones.
#include "link_pages.h"
#include "linkaudit/audit_run.h"
#include "linkaudit/harvest.h"
#include "linkaudit/link_table.h"
#include "linkaudit/robots_rules.h"
#include "runs/worker_threads.h"
#include "shell/links_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_web.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kDefaultLinkedLinks = 250'000;
constexpr int kDefaultRobotsGroups = 300'000;
constexpr int kDefaultHomeLinks = 20'000;
constexpr auto kEndLimit = 60s;

double msSince(const QElapsedTimer &clock) {
    return clock.nsecsElapsed() / 1e6;
}

int argument(const QStringList &args, int index, int fallback) {
    return args.size() > index ? std::max(1, args[index].toInt()) : fallback;
}

// Every link to a host of its own, the way a link farm's page is written, and the
// link back to the audited site last, so that the lookup for it meets a full table.
std::string linkFarmPage(int links, const std::string &auditedAddress) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                       "<title>链接大全</title></head><body>\n";
    page.reserve(static_cast<std::size_t>(links) * 40 + 256);
    for (int i = 0; i < links; ++i)
        page += "<a href=\"http://s" + std::to_string(i) + ".example.net/\">" + std::to_string(i) +
                "</a>\n";
    page += "<a href=\"http://" + auditedAddress + "/\">晨光茶叶</a>\n</body></html>\n";
    return page;
}

void linkedPage(fakeweb::SimulatedWeb &web, int links) {
    const std::string audited = web.siteAddress("shop.localhost");
    const std::string page = linkFarmPage(links, audited);
    web.setHomePage("farm.localhost", fakeweb::Reply{200, page, "text/html; charset=utf-8"});
    const QString host = QString::fromStdString(web.siteAddress("farm.localhost"));
    std::vector<double> samples;
    QString result;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        result = tolvera::linkBackFinding(host, QString::fromStdString(audited)).found.text;
        samples.push_back(msSince(clock));
    }
    std::sort(samples.begin(), samples.end());
    std::printf("(a) linked page of %d links (%.1f MiB): link count and link back \"%s\" in "
                "%.1f ms, median of 3 (target <= 2000 ms)\n",
                links + 1, page.size() / 1048576.0, result.toUtf8().constData(), samples[1]);
}

void robotsFile(int groups) {
    // As the audit reads it: the bytes that came.
    QByteArray file;
    file.reserve(groups * 26);
    for (int i = 0; i < groups; ++i)
        file += "User-agent: *\n";
    for (int i = 0; i < groups; ++i)
        file += "Disallow: /\n";
    QElapsedTimer clock;
    clock.start();
    const bool forbids = tolvera::robotsFileForbidsSite(file);
    const double ms = msSince(clock);
    std::printf("(b) robots.txt of %d lines (%.1f MiB): %s in %.1f ms (target <= 1000 ms)\n",
                2 * groups, file.size() / 1048576.0, forbids ? "forbids" : "lets in", ms);
}

// The audited site with `links` friends; returns its address.
QString auditedSite(fakeweb::SimulatedWeb &web, int links) {
    const std::string audited = web.siteAddress("shop.localhost");
    std::vector<std::string> friends;
    for (int i = 1; i <= links; ++i)
        friends.push_back(web.siteAddress(fakeweb::numberedFriend(i).name));
    web.setHomePage("shop.localhost",
                    fakeweb::Reply{200, fakeweb::auditedHomePage(audited, friends),
                                   "text/html; charset=utf-8"});
    return QString::fromStdString(audited);
}

void homePage(const QString &site, int links) {
    tolvera::LinkTable table;
    QElapsedTimer clock;
    clock.start();
    const QString count = tolvera::getqty1(table, site);
    std::printf("(c) getqty1 on a home page of %d friend links: %s rows in %.1f ms "
                "(target <= 1000 ms)\n",
                links, count.toUtf8().constData(), msSince(clock));
}

void clickToGrid(const QString &site) {
    QTemporaryDir settings;
    tolvera::TForm1 form({false, settings.path()});
    form.show();
    form.links().Edit8->setText(site);
    tolvera::LinksTab &tab = form.linksTab();
    QElapsedTimer clock;
    double harvestedMs = 0;
    double launchedMs = 0;
    QObject::connect(&tab, &tolvera::LinksTab::harvested, [&] { harvestedMs = msSince(clock); });
    QObject::connect(&tab, &tolvera::LinksTab::auditLaunched, [&] {
        launchedMs = msSince(clock);
        // The 20,000 sites' figures are not what this measures: every worker stops
        // before its first step that has not begun.
        form.links().Button5->click();
    });
    clock.start();
    form.links().Button4->click();
    std::printf("    the window: click to harvest %.1f ms, to the grid laid out and the audit "
                "launched %.1f ms (no target)\n",
                harvestedMs, launchedMs);
    QElapsedTimer ending;
    ending.start();
    const bool ended = tolvera::endAllThreads(kEndLimit);
    std::printf("    every worker %s %.1f ms after the stop\n", ended ? "ended" : "still running",
                msSince(ending));
}

} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, piped or not
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int linkedLinks = argument(args, 1, kDefaultLinkedLinks);
    const int robotsGroups = argument(args, 2, kDefaultRobotsGroups);
    const int homeLinks = argument(args, 3, kDefaultHomeLinks);

    // No relay recording the requests: it would copy every page once more.
    fakeweb::SimulatedWeb web(fakeweb::FakeWeb::Options{false, 64});
    linkedPage(web, linkedLinks);
    robotsFile(robotsGroups);
    const QString site = auditedSite(web, homeLinks);
    homePage(site, homeLinks);
    clickToGrid(site);
    return 0;
}
