#include "platform/http_client.h"

#include "platform/percent_byte.h"
#include "platform/shutdown.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvera {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct BodySink {
    CURL *handle;
    QByteArray *body;
    qsizetype limit;
    bool overflowed = false;
    bool reserved = false;
};

// Sizes the buffer once from the announced length, so a large page is not copied
// over and over while it grows.
void reserveAnnounced(BodySink &sink) {
    sink.reserved = true;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
            CURLE_OK &&
        announced > 0 && announced <= sink.limit)
        sink.body->reserve(static_cast<qsizetype>(announced));
}

size_t appendBody(char *data, size_t size, size_t count, void *userdata) {
    auto *sink = static_cast<BodySink *>(userdata);
    if (!sink->reserved)
        reserveAnnounced(*sink);
    const auto bytes = static_cast<qsizetype>(size * count);
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0; // makes libcurl stop with a write error
    }
    sink->body->append(data, bytes);
    return size * count;
}

HeaderList buildHeaders(const HttpRequest &request) {
    curl_slist *list = nullptr;
    for (const auto &[name, value] : request.headers) {
        const QByteArray line = name + ": " + value;
        curl_slist *grown = curl_slist_append(list, line.constData());
        if (!grown) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return HeaderList(list);
}

bool isWireSafe(unsigned char c) {
    return c > 0x20 && c < 0x7f;
}

// libcurl asks this now and then during a transfer; non-zero aborts it.
int abortAtShutdown(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return shutdownRequested() ? 1 : 0;
}

// The sockets of every transfer in flight. At the program's end each is cut, so a
// transfer waiting for its peer wakes and fails at once instead of at its time-out;
// the progress callback catches the rest (name lookups, connects) within a second.
class OpenSockets {
public:
    static OpenSockets &instance() {
        // Never destroyed: transfers still running at exit close their sockets here.
        static OpenSockets &sockets = *new OpenSockets;
        return sockets;
    }

    // CURL_SOCKET_BAD with errno as socket() left it.
    curl_socket_t open(const curl_sockaddr &address) {
        const std::lock_guard guard(lock_);
        if (shutdownRequested())
            return CURL_SOCKET_BAD;
        const curl_socket_t fd =
            ::socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
        if (fd != CURL_SOCKET_BAD)
            fds_.insert(fd);
        return fd;
    }

    int close(curl_socket_t fd) {
        // Under the lock: a cut can never reach a number that was closed and reused.
        const std::lock_guard guard(lock_);
        fds_.erase(fd);
        return ::close(fd);
    }

private:
    OpenSockets()
        : listener_([this] {
            const std::lock_guard guard(lock_);
            for (const curl_socket_t fd : fds_)
                ::shutdown(fd, SHUT_RDWR);
        }) {}

    std::mutex lock_;
    std::set<curl_socket_t> fds_;
    ShutdownListener listener_;
};

bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// What one request's connections have met: libcurl opens a socket for the first
// address and for every redirect to another host, and tells nothing of why one
// could not be opened.
struct ConnectionLog {
    std::optional<AddressReach> origin; // where the request began
    bool unsafeRedirect = false;
    bool shortage = false;
};

curl_socket_t openSocket(void *data, curlsocktype, curl_sockaddr *address) {
    auto *log = static_cast<ConnectionLog *>(data);
    const AddressReach reach = reachOf(&address->addr);
    if (!log->origin)
        log->origin = reach;
    else if (reach > *log->origin) {
        log->unsafeRedirect = true;
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t fd = OpenSockets::instance().open(*address);
    if (fd == CURL_SOCKET_BAD && isShortage(errno))
        log->shortage = true;
    return fd;
}

// A name lookup or a connect that failed for want of a descriptor says only that it
// failed: one more socket tells whether this machine has any left.
bool outOfDescriptors() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return isShortage(errno);
    ::close(probe);
    return false;
}

// The errors that a lack of descriptors in libcurl's own pipes and resolver comes
// out as.
bool mayHideShortage(TransferError error) {
    return error == TransferError::Refused || error == TransferError::HostNotFound ||
           error == TransferError::Other;
}

std::atomic<std::uint32_t> publicForTests{0}; // an IPv4 address in network order; 0: none

int closeSocket(void *, curl_socket_t fd) {
    return OpenSockets::instance().close(fd);
}

TransferError transferError(CURLcode code, bool overflowed) {
    if (overflowed)
        return TransferError::BodyTooLarge;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return TransferError::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferError::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TransferError::HostNotFound;
    case CURLE_FILESIZE_EXCEEDED:
        return TransferError::BodyTooLarge;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return TransferError::BadAddress;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return TransferError::ConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferError::Ending;
    default:
        return TransferError::Other;
    }
}

std::mutex limitsLock;
HttpLimits currentLimits;

AddressReach reachOfIpv4(std::uint32_t networkOrder) {
    if (networkOrder != 0 && networkOrder == publicForTests.load())
        return AddressReach::Public;
    const std::uint32_t a = ntohl(networkOrder);
    const auto in = [a](std::uint32_t prefix, int bits) {
        return (a >> (32 - bits)) == (prefix >> (32 - bits));
    };
    if (in(0x7f000000, 8) || in(0x00000000, 8)) // 127/8; 0/8 reaches this machine too
        return AddressReach::ThisMachine;
    if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || // RFC 1918
        in(0xa9fe0000, 16) ||                                            // link-local
        in(0x64400000, 10))                                              // carrier-grade NAT
        return AddressReach::PrivateNetwork;
    return AddressReach::Public;
}

AddressReach reachOfIpv6(const in6_addr &address) {
    const unsigned char *b = address.s6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&address) || IN6_IS_ADDR_V4COMPAT(&address)) {
        std::uint32_t v4 = 0;
        std::memcpy(&v4, b + 12, 4);
        return reachOfIpv4(v4);
    }
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address))
        return AddressReach::ThisMachine;
    if ((b[0] & 0xfe) == 0xfc ||                 // unique local, fc00::/7
        (b[0] == 0xfe && (b[1] & 0xc0) == 0x80)) // link-local, fe80::/10
        return AddressReach::PrivateNetwork;
    return AddressReach::Public;
}

} // namespace

AddressReach reachOf(const sockaddr *address) {
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        return reachOfIpv4(v4.sin_addr.s_addr);
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        return reachOfIpv6(v6.sin6_addr);
    }
    return AddressReach::ThisMachine; // a local socket, say: nothing a site may reach
}

PublicAddressForTests::PublicAddressForTests(const char *ipv4) {
    in_addr address{};
    if (inet_pton(AF_INET, ipv4, &address) == 1)
        publicForTests.store(address.s_addr);
}

PublicAddressForTests::~PublicAddressForTests() {
    publicForTests.store(0);
}

HttpLimits httpLimits() {
    std::lock_guard guard(limitsLock);
    return currentLimits;
}

void setHttpLimits(const HttpLimits &limits) {
    std::lock_guard guard(limitsLock);
    currentLimits = limits;
}

QByteArray wireAddress(const QString &address) {
    QByteArray wire;
    const QByteArray utf8 = address.toUtf8();
    wire.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (isWireSafe(c)) {
            wire.append(ch);
        } else {
            const std::array<char, 3> escaped = percentByte(c);
            wire.append(escaped.data(), escaped.size());
        }
    }
    return wire;
}

HttpResponse httpGet(const HttpRequest &request) {
    initCurlOnce();
    HttpResponse response;
    EasyHandle easy(curl_easy_init());
    if (!easy) {
        response.error = QStringLiteral("curl_easy_init failed");
        response.transfer = TransferError::LocalShortage;
        return response;
    }
    HeaderList headers = buildHeaders(request);
    if (!request.headers.empty() && !headers) {
        response.error = QStringLiteral("out of memory for headers");
        response.transfer = TransferError::LocalShortage;
        return response;
    }

    const HttpLimits limits = httpLimits();
    CURL *h = easy.get();
    BodySink sink{h, &response.body, limits.maxBodyBytes};
    const QByteArray url = wireAddress(request.address);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 64L * 1024L); // fewer reads for large pages
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abortAtShutdown);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // An aborted name lookup must not make the cleanup wait for the resolver thread.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    ConnectionLog connections;
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &connections);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    if (request.cookies) {
        curl_easy_setopt(h, CURLOPT_SHARE, request.cookies->share());
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""); // turns the cookie engine on
    }

    if (shutdownRequested()) {
        response.error = QStringLiteral("the program is ending");
        response.transfer = TransferError::Ending;
        return response;
    }
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    if (const char *type = nullptr;
        curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
        response.contentType = QByteArray(type); // owned by the handle: copy before cleanup
    }
    if (code != CURLE_OK) {
        response.error = sink.overflowed ? QStringLiteral("body over the size limit")
                                         : QString::fromUtf8(curl_easy_strerror(code));
        response.transfer = transferError(code, sink.overflowed);
        if (connections.unsafeRedirect)
            response.transfer = TransferError::UnsafeRedirect;
        else if (connections.shortage || code == CURLE_OUT_OF_MEMORY ||
                 (mayHideShortage(response.transfer) && outOfDescriptors()))
            response.transfer = TransferError::LocalShortage;
        response.body.clear();
        return response;
    }
    if (request.maxRedirects == 0 && response.status >= 300 && response.status < 400) {
        response.error = QStringLiteral("redirect not followed");
        response.transfer = TransferError::RedirectRefused;
        response.body.clear();
        return response;
    }
    response.ok = true;
    return response;
}

struct CookieJar::Impl {
    CURLSH *share = nullptr;
    std::mutex lock;
};

namespace {
void lockShare(CURL *, curl_lock_data, curl_lock_access, void *userptr) {
    static_cast<std::mutex *>(userptr)->lock();
}
void unlockShare(CURL *, curl_lock_data, void *userptr) {
    static_cast<std::mutex *>(userptr)->unlock();
}
} // namespace

CookieJar::CookieJar()
    : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->share = curl_share_init();
    if (impl_->share) {
        curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, &impl_->lock);
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
}

CookieJar::~CookieJar() {
    if (impl_->share)
        curl_share_cleanup(impl_->share);
}

void *CookieJar::share() const {
    return impl_->share;
}

} // namespace tolvera
