#include "cli/service_probe.h"

#include "platform/connection_probe.h"
#include "queries/endpoints.h"
#include "runs/worker_threads.h"

#include <QUrl>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tolvera::cli {

namespace {

// The variables libcurl takes a proxy from (for http only the lower-case one).
constexpr const char *kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                           "ALL_PROXY"};

// A proxy as the probe reaches it: its host and port, whatever it speaks.
QString proxyAddress(const QString &proxy) {
    const QUrl url(proxy.contains(QLatin1String("://")) ? proxy
                                                        : QStringLiteral("http://") + proxy);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const bool socks = url.scheme().startsWith(QLatin1String("socks"), Qt::CaseInsensitive);
    const int port = url.port(socks ? 1080 : (url.scheme() == QLatin1String("https") ? 443 : 80));
    QUrl reached;
    reached.setScheme(QStringLiteral("http"));
    reached.setHost(url.host());
    reached.setPort(port);
    return reached.toString();
}

// One address a host and port: the probe opens a connection, the path does not matter.
QString hostAndPort(const QString &address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

struct Answers {
    std::mutex lock;
    std::condition_variable changed;
    qsizetype pending = 0;
    bool any = false;
};

void answer(Answers &answers, bool answered) {
    {
        const std::lock_guard guard(answers.lock);
        --answers.pending;
        answers.any = answers.any || answered;
    }
    answers.changed.notify_all();
}

} // namespace

QStringList probeAddresses(const QStringList &extra) {
    QStringList candidates;
    for (int i = 0; i < kEndpointCount; ++i)
        if (const auto which = static_cast<Endpoint>(i); which != EP_VENDOR_AD)
            candidates << endpoint(which);
    for (const char *variable : kProxyVariables)
        if (const QString proxy = qEnvironmentVariable(variable); !proxy.isEmpty())
            candidates << proxyAddress(proxy);
    candidates << extra;
    QStringList addresses;
    QStringList seen;
    for (const QString &address : candidates) {
        const QString key = hostAndPort(address);
        if (address.isEmpty() || seen.contains(key))
            continue;
        seen << key;
        addresses << address;
    }
    return addresses;
}

bool anyAnswers(const QStringList &addresses, std::chrono::milliseconds limit) {
    if (addresses.isEmpty())
        return true;
    // Shared with the probes, which may outlive this call by up to the limit.
    const auto answers = std::make_shared<Answers>();
    answers->pending = addresses.size();
    for (const QString &address : addresses)
        if (!startThread(
                [answers, address, limit] { answer(*answers, canConnect(address, limit)); }))
            answer(*answers, true);
    std::unique_lock guard(answers->lock);
    answers->changed.wait(guard, [&] { return answers->any || answers->pending == 0; });
    return answers->any;
}

} // namespace tolvera::cli
