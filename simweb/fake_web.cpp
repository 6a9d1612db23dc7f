/*
 * Serves a scripted web over real HTTP on 127.0.0.1. Every GET reaches Impl::answer, which looks
 * up a handler by exact path, lets the fault alter the reply, waits out holds and latencies, and
 * then sends the body whole, in chunks, or only its first half. Tests change routes, latencies,
 * holds and the fault while requests are in flight. All of these sit behind one mutex, and answer
 * copies what it needs under it before running the handler. stopAnswering sets a flag that every
 * waiting answer polls or is woken for, which is why the destructor calls it before stopping the
 * server. With recording on, clients reach the server through a WireTap relay, and port() hands
 * out the relay's port.
 */
#include "fake_web.h"

#include "page_bytes.h"
#include "wire_tap.h"

#include <algorithm>
#include <atomic>
#include <httplib.h>
#include <map>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace fakeweb {

// Compares with ASCII case folding, so "content-type" finds "Content-Type"; a name of another
// length never matches, and the first match in sent order wins.
std::string RecordedRequest::header(const std::string &name) const {
    for (const auto &[key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    // With no header by that name the result is an empty string, the same as for a header sent
    // empty.
    return {};
}

struct FakeWeb::Impl {
    httplib::Server server;
    std::thread serverThread;
    std::atomic<bool> listenEnded{false};
    int innerPort = 0;
    std::unique_ptr<WireTap> tap;

    mutable std::mutex lock;
    std::condition_variable released; // wakes held requests and stalls
    std::atomic<bool> stopping{false};
    // Kept equal to held.size() by hold and release under the lock, so waitWhileHeld can skip the
    // lock and the condition variable while nothing is held.
    std::atomic<std::size_t> heldCount{0}; // held.size(), read without the lock
    std::map<std::string, Handler> routes;
    Fault fault;
    std::chrono::milliseconds latency{0};
    std::map<std::string, std::chrono::milliseconds> latencyFor; // by part of the target
    std::vector<std::string> held;                               // parts of held targets

    // Waits for the time given, or less when the server shuts down; false then.
    // Sleeps in short slices without the lock: hundreds of answers waiting at once
    // would otherwise all queue on it whenever their waits end.
    bool wait(std::chrono::milliseconds time) {
        // A stop is seen within one slice: a wait of 250 ms sleeps 100, 100, then 50 ms, checking
        // stopping before each.
        constexpr std::chrono::milliseconds kSlice{100};
        const auto until = std::chrono::steady_clock::now() + time;
        // Checked before the clock, so once stopping is set even a zero wait returns false and the
        // answer is dropped.
        while (!stopping) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= left.zero())
                return true;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, kSlice));
        }
        return false;
    }
    // Waits while the target is held; false when the server shuts down.
    bool waitWhileHeld(const std::string &target) {
        // Fast path with no lock; a hold added just after this check does not hold this request.
        if (heldCount == 0)
            return !stopping;
        std::unique_lock guard(lock);
        // Woken by release and stopAnswering. The test is a substring match, so hold("/seo") holds
        // "/seo?q=a" and "/x/seo" alike, and a request stays held while any held part matches.
        released.wait(guard, [&] {
            return stopping || std::none_of(held.begin(), held.end(), [&](const std::string &part) {
                       return target.find(part) != std::string::npos;
                   });
        });
        return !stopping;
    }
    void waitForShutdown() {
        std::unique_lock guard(lock);
        // Parks a stalled body's provider with no timeout; only stopAnswering lets it go.
        released.wait(guard, [this] { return stopping.load(); });
    }

    void answer(const httplib::Request &req, httplib::Response &res);
};

void FakeWeb::Impl::answer(const httplib::Request &req, httplib::Response &res) {
    Handler handler;
    Fault faultNow;
    std::chrono::milliseconds extra{0};
    {
        // Copies the route, fault and delays under the lock and runs them after it, so a handler
        // or fault may itself call route or setFault without deadlocking; changes made meanwhile
        // reach only later requests.
        std::lock_guard guard(lock);
        // req.path has no query, so "/a?x=1" finds the route "/a"; an unknown path gets the 404
        // below.
        if (const auto it = routes.find(req.path); it != routes.end())
            handler = it->second;
        faultNow = fault;
        extra = latency;
        // Every matching part adds up: with latency 200 ms and "/a" set to 300 ms, target "/a?x=1"
        // waits 500 ms plus the reply's own latency.
        for (const auto &[part, slower] : latencyFor)
            if (req.target.find(part) != std::string::npos)
                extra += slower;
    }
    Reply reply = handler ? handler(req) : Reply{404, kNotFoundBody};
    if (faultNow)
        faultNow(reply);
    // Holds come first, then the summed delays; if either ends on shutdown, the function returns
    // without putting the reply into the response.
    if (!waitWhileHeld(req.target) || !wait(extra + reply.latency))
        return;

    res.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name, value);
    if (reply.delivery == Reply::Delivery::Whole) {
        // An empty contentType sets the body alone, so the reply carries no Content-Type of its
        // own.
        if (reply.contentType.empty())
            res.body = std::move(reply.body);
        else
            res.set_content(std::move(reply.body), reply.contentType);
        return;
    }
    // The body moves into a shared pointer because the providers below run after answer has
    // returned.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const std::string type = reply.contentType.empty() ? "text/plain" : reply.contentType;
    if (reply.delivery == Reply::Delivery::Chunked) {
        // Sent in slices of at most 64 KiB: a 150 KiB body goes as 64, 64 and 22 KiB, then the
        // closing chunk.
        res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink &sink) {
            constexpr size_t kChunk = 64 * 1024;
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
        });
        return;
    }
    const bool stall = reply.delivery == Reply::Delivery::Stall;
    // CloseMidBody and Stall announce the whole length but write only the bytes before half: a
    // 10-byte body announces 10 and sends 5.
    res.set_content_provider(body->size(), type,
                             [this, body, stall](size_t offset, size_t, httplib::DataSink &sink) {
                                 const size_t half = body->size() / 2;
                                 if (offset < half) {
                                     sink.write(body->data() + offset, half - offset);
                                     return true;
                                 }
                                 // Stall keeps the connection open with its body incomplete until
                                 // stopAnswering; CloseMidBody falls through at once.
                                 if (stall)
                                     waitForShutdown();
                                 return false; // drops the connection before the rest of the body
                             });
}

FakeWeb::FakeWeb(const Options &options)
    : impl_(std::make_unique<Impl>()) {
    Impl &d = *impl_;
    // Debian's build listens with a backlog of 5: a burst of clients would wait for
    // SYN retransmits. Capture the socket so it can listen again with a deep queue.
    std::atomic<int> listenSocket{-1};
    d.server.set_socket_options([&listenSocket](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listenSocket = sock;
    });
    d.server.new_task_queue = [threads = options.threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    // Allows one request per connection, so each connection ends after its answer.
    d.server.set_keep_alive_max_count(1);
    // Every GET path comes here; routing happens in answer, so routes can change while the server
    // runs.
    d.server.Get(".*",
                 [&d](const httplib::Request &req, httplib::Response &res) { d.answer(req, res); });
    // A fixed port that cannot be bound gives -1, and the throw below.
    if (options.port > 0)
        d.innerPort = d.server.bind_to_port("127.0.0.1", options.port) ? options.port : -1;
    else
        d.innerPort = d.server.bind_to_any_port("127.0.0.1");
    if (d.innerPort <= 0)
        throw std::runtime_error("fakeweb: cannot bind");
    ::listen(listenSocket, 1024);
    // listenEnded also marks a listen that returned at once, so the spin below cannot last for
    // ever.
    d.serverThread = std::thread([&d] {
        d.server.listen_after_bind();
        d.listenEnded = true;
    });
    // The server ignores a stop() that comes before its loop runs, and would then
    // listen for ever: be sure it runs before anyone can destroy it.
    while (!d.server.is_running() && !d.listenEnded)
        std::this_thread::yield();
    // The relay starts only once the server runs, and forwards to innerPort.
    if (options.recordRequests)
        d.tap = std::make_unique<WireTap>(d.innerPort);
}

FakeWeb::~FakeWeb() {
    Impl &d = *impl_;
    // Wakes every held, slowed or stalled answer first, so none is left waiting when the server
    // stops and its thread is joined.
    stopAnswering();
    // The relay goes before the server it forwards to.
    d.tap.reset();
    d.server.stop();
    if (d.serverThread.joinable())
        d.serverThread.join();
}

std::string FakeWeb::base() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

int FakeWeb::port() const {
    // With recording on, the relay's port is handed out, so every request passes through it and is
    // recorded.
    return impl_->tap ? impl_->tap->port() : impl_->innerPort;
}

void FakeWeb::route(const std::string &path, Reply reply) {
    // Each request gets a copy of the stored reply, so a fault changing it leaves the route
    // untouched.
    route(path, [reply = std::move(reply)](const httplib::Request &) { return reply; });
}

void FakeWeb::route(const std::string &path, Handler handler) {
    std::lock_guard guard(impl_->lock);
    // A second route for the same path replaces the first.
    impl_->routes[path] = std::move(handler);
}

void FakeWeb::setLatency(std::chrono::milliseconds latency) {
    std::lock_guard guard(impl_->lock);
    impl_->latency = latency;
}

void FakeWeb::setLatencyFor(const std::string &targetPart, std::chrono::milliseconds latency) {
    std::lock_guard guard(impl_->lock);
    if (latency.count() == 0)
        impl_->latencyFor.erase(targetPart);
    else
        impl_->latencyFor[targetPart] = latency;
}

void FakeWeb::stopAnswering() {
    {
        // Set under the lock before notifying: waitWhileHeld tests its predicate under the same
        // lock, so it cannot miss the wake-up.
        std::lock_guard guard(impl_->lock);
        impl_->stopping = true;
    }
    impl_->released.notify_all();
}

void FakeWeb::setFault(Fault fault) {
    std::lock_guard guard(impl_->lock);
    impl_->fault = std::move(fault);
}

void FakeWeb::hold(const std::string &targetPart) {
    std::lock_guard guard(impl_->lock);
    // Duplicates are kept; release removes every equal copy at once.
    impl_->held.push_back(targetPart);
    impl_->heldCount = impl_->held.size();
}

void FakeWeb::release(const std::string &targetPart) {
    {
        std::lock_guard guard(impl_->lock);
        // A request whose target also contains another held part stays held after this release.
        std::erase(impl_->held, targetPart);
        impl_->heldCount = impl_->held.size();
    }
    impl_->released.notify_all();
}

std::vector<RecordedRequest> FakeWeb::requests() const {
    return impl_->tap ? impl_->tap->requests() : std::vector<RecordedRequest>{};
}

void FakeWeb::clearRequests() {
    if (impl_->tap)
        impl_->tap->clearRequests();
}

} // namespace fakeweb
