#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct sockaddr;

namespace tolvera {

class CookieJar;

// One blocking HTTP GET on the calling thread, over its own libcurl easy handle.
// The time limits and the body cap keep a silent or endless service from holding
// a worker (and so a run's progress) forever.
struct HttpRequest {
    QString address;
    // Sent in this order after the Host line; nothing else is added.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    int maxRedirects = 5; // 0: a redirect answer is a failure, never followed
    CookieJar *cookies = nullptr;
};

// The limits every request runs under. Process-wide and safe to read from any
// thread; tests shorten them so that a stalled service fails within a test.
struct HttpLimits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    qsizetype maxBodyBytes = 16 * 1024 * 1024; // a larger body is a failure
};
HttpLimits httpLimits();
void setHttpLimits(const HttpLimits &limits);

// Why a request brought no whole answer: what the user is told of a failed figure.
enum class TransferError {
    None,
    Refused,         // nothing accepted the connection
    TimedOut,        // connecting or answering took longer than the limits
    HostNotFound,    // the name does not resolve
    BodyTooLarge,    // the body passed the cap
    ConnectionLost,  // the connection broke or closed before the answer was whole
    BadAddress,      // an address that cannot be asked over http(s)
    RedirectRefused, // a redirect answer where none may be followed
    UnsafeRedirect,  // a redirect from a public address to a loopback or private one
    LocalShortage,   // this machine had no descriptor or memory for the request
    Ending,          // the program's end cut the request short
    Other,
};

struct HttpResponse {
    bool ok = false; // the whole response arrived within the limits
    long status = 0;
    QByteArray contentType; // raw value of the last response's Content-Type, empty when absent
    QByteArray body;
    TransferError transfer = TransferError::None; // why ok is false
    QString error;                                // libcurl's own words for it
};

// Redirects are followed only where they stay as public as where the request
// began: a public site may not send the request on to this machine or to the
// user's own network (a router's page, say), though a page on this machine may
// still redirect within it.
HttpResponse httpGet(const HttpRequest &request);

// How near to the user an address lies, for the redirect rule above.
enum class AddressReach { Public, PrivateNetwork, ThisMachine };
AddressReach reachOf(const sockaddr *address);

// For tests, whose every site is on the loopback address: while one lives, the
// given IPv4 loopback address counts as a public one.
class PublicAddressForTests {
public:
    explicit PublicAddressForTests(const char *ipv4);
    ~PublicAddressForTests();
    PublicAddressForTests(const PublicAddressForTests &) = delete;
    PublicAddressForTests &operator=(const PublicAddressForTests &) = delete;
};

// The request target as it goes on the wire: bytes a request line cannot carry
// (blanks, controls, non-ASCII) are percent-encoded from UTF-8, all else verbatim.
QByteArray wireAddress(const QString &address);

// Cookies that services set, kept for the life of the jar and sent back on later
// requests that use the same jar; safe for requests on several threads at once.
class CookieJar {
public:
    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar &) = delete;
    CookieJar &operator=(const CookieJar &) = delete;

    void *share() const; // the libcurl share handle, for the client only

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tolvera
