#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

namespace tolvera::cli {

// How long the probe before the runs waits for any service to take a connection:
// long enough for a slow line, short enough that an offline morning is told at once.
inline constexpr std::chrono::milliseconds kProbeLimit{3000};

// The places whose answer tells that something can be asked: every service the
// command line asks (as the endpoints stand now), each host and port once, and the
// proxies that the environment names for libcurl (a network reached only through
// one must not look offline); `extra` (a site asked directly) besides.
QStringList probeAddresses(const QStringList &extra = {});

// Whether any of the addresses takes a TCP connection within `limit`. All are
// tried at once and the answer comes with the first that does; the others end
// by themselves within the limit. An empty list, or no thread to try with, is
// no sign of being offline: true.
bool anyAnswers(const QStringList &addresses, std::chrono::milliseconds limit);

} // namespace tolvera::cli
