/*
 * Holds the current scheme-and-host string of every Endpoint in one process-wide table, seeded
 * from the compiled-in defaults on first use. Readers take a shared lock and get a copy, while
 * setEndpoint takes the exclusive lock, so a reader never sees a half-written string. A parallel
 * name table maps enum values to their spelling and back.
 */
#include "queries/endpoints.h"

#include <array>
#include <mutex>
#include <shared_mutex>

namespace tolvera {

namespace {

// EP_VENDOR_AD defaults to the program's own bundled pages, so that the window's
// panes show their usage tips without any network.
constexpr std::array<const char *, kEndpointCount> kDefaults = {
    "http://www.baidu.com",        // EP_BAIDU
    "http://www.google.com.hk",    // EP_GOOGLE_HK
    "http://sitemap.cn.yahoo.com", // EP_YAHOO_SITEMAP
    "http://www.sogou.com",        // EP_SOGOU
    "http://www.youdao.com",       // EP_YOUDAO
    "http://www.alexa.cn",         // EP_ALEXA_CN
    "http://pr.chinaz.com",        // EP_PR_LOOKUP
    "http://www.chinarank.org.cn", // EP_CHINARANK
    "http://www.thumbshots.cn",    // EP_THUMBNAIL
    "qrc:",                        // EP_VENDOR_AD
};

// Same order as the enum: endpointByName returns the index of the matching name as the endpoint.
constexpr std::array<const char *, kEndpointCount> kNames = {
    "EP_BAIDU",    "EP_GOOGLE_HK", "EP_YAHOO_SITEMAP", "EP_SOGOU",     "EP_YOUDAO",
    "EP_ALEXA_CN", "EP_PR_LOOKUP", "EP_CHINARANK",     "EP_THUMBNAIL", "EP_VENDOR_AD",
};

struct EndpointTable {
    std::shared_mutex lock;
    std::array<QString, kEndpointCount> hosts;

    EndpointTable() {
        for (int i = 0; i < kEndpointCount; ++i)
            hosts[i] = QString::fromLatin1(kDefaults[i]);
    }
};

// Constructed once, on the first call from any thread.
EndpointTable &table() {
    static EndpointTable instance;
    return instance;
}

} // namespace

QString endpoint(Endpoint which) {
    EndpointTable &t = table();
    std::shared_lock guard(t.lock);
    return t.hosts.at(which);
}

// Stored as given, with no check of its form.
void setEndpoint(Endpoint which, const QString &schemeAndHost) {
    EndpointTable &t = table();
    std::unique_lock guard(t.lock);
    t.hosts.at(which) = schemeAndHost;
}

QString defaultEndpoint(Endpoint which) {
    return QString::fromLatin1(kDefaults.at(which));
}

QString endpointName(Endpoint which) {
    return QString::fromLatin1(kNames.at(which));
}

// Exact, case-sensitive comparison over every name; an unknown name gives nullopt.
std::optional<Endpoint> endpointByName(QStringView name) {
    for (int i = 0; i < kEndpointCount; ++i)
        if (name == QLatin1String(kNames[static_cast<std::size_t>(i)]))
            return static_cast<Endpoint>(i);
    return std::nullopt;
}

} // namespace tolvera
