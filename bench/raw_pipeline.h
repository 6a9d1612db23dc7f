#pragma once

// The friend-link audit's network work without the program, for audit_bench to set
// beside the program's own audit: for each linked host, on a thread of its own, the
// five requests of a row in a row, each a plain libcurl GET, a decode, an ASCII
// lower-casing and one pattern search. What the program spends beyond this is its
// own: the worker tables, the deliveries, the window.
#include "fetch/text.h"
#include "process_usage.h"
#include "queries/count_queries.h"
#include "queries/endpoints.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <atomic>
#include <curl/curl.h>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct RawAudit {
    double wallMs = 0;
    double cpuSeconds = 0;
    int matched = 0; // pages whose pattern matched, of hosts x 5
};

namespace raw {

struct Ask {
    QString address;
    const char *charset;
    QString pattern;
};

inline size_t append(char *data, size_t size, size_t count, void *body) {
    static_cast<std::string *>(body)->append(data, size * count);
    return size * count;
}

inline std::string get(const QString &address) {
    std::string body;
    CURL *easy = curl_easy_init();
    if (!easy)
        return body;
    const QByteArray url = address.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30'000L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return body;
}

// The row's five questions, as the program asks them.
inline std::vector<Ask> asksFor(const QString &host) {
    using tolvera::countAddress;
    using tolvera::countRow;
    using tolvera::endpoint;
    return {
        {countAddress(tolvera::CQ_GOOGLE_SITE, host), "utf-8",
         QString::fromUtf16(countRow(tolvera::CQ_GOOGLE_SITE).pattern)},
        {endpoint(tolvera::EP_PR_LOOKUP) + "/getpr.asp?queryurl=" + host + "&show=1", "GB18030",
         QStringLiteral(">([\\s\\S]+?)</a>")},
        {countAddress(tolvera::CQ_BAIDU_SITE, host), "GB18030",
         QString::fromUtf16(countRow(tolvera::CQ_BAIDU_SITE).pattern)},
        {endpoint(tolvera::EP_BAIDU) + "/s?wd=" + host, "GB18030",
         QStringLiteral("<font color=\"#008000\"><b>[\\s\\S]+?</font>")},
        {"http://" + host, "utf-8", QStringLiteral("href=([\\s\\S]+?)>")},
    };
}

} // namespace raw

// Call after curl_global_init, with no other thread of this process at work.
inline RawAudit runRawAudit(const QStringList &hosts) {
    RawAudit result;
    std::atomic<int> matched{0};
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(hosts.size()));
    for (const QString &host : hosts)
        threads.emplace_back([host, &matched] {
            for (const raw::Ask &ask : raw::asksFor(host)) {
                const std::string body = raw::get(ask.address);
                QStringDecoder decode(ask.charset);
                const QString page = tolvera::asciiLower(decode(QByteArrayView(body)));
                const QRegularExpression pattern(ask.pattern,
                                                 QRegularExpression::CaseInsensitiveOption);
                matched += pattern.match(page).hasMatch();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    result.wallMs = wall.nsecsElapsed() / 1e6;
    result.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    result.matched = matched;
    return result;
}

} // namespace bench
