#pragma once

#include "platform/http_client.h"

#include <chrono>
#include <httplib.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

// A site that the client takes for one on the public internet: a server on
// 127.0.0.2, an address that counts as public while the site lives. Every path
// answers with a redirect to `location`.
class RedirectingPublicSite {
public:
    explicit RedirectingPublicSite(std::string location)
        : public_(kAddress) {
        server_.Get(".*", [location](const httplib::Request &, httplib::Response &response) {
            response.status = 302;
            response.set_header("Location", location);
        });
        port_ = server_.bind_to_any_port(kAddress);
        if (port_ <= 0)
            throw std::runtime_error("public site: cannot bind");
        // Bound is listening: a request that comes before the thread accepts waits.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~RedirectingPublicSite() {
        // A stop before the thread has begun to accept would leave it accepting.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        server_.stop();
        thread_.join();
    }
    RedirectingPublicSite(const RedirectingPublicSite &) = delete;
    RedirectingPublicSite &operator=(const RedirectingPublicSite &) = delete;

    // "127.0.0.2:PORT", as a link names a host.
    std::string host() const { return std::string(kAddress) + ':' + std::to_string(port_); }

private:
    static constexpr const char *kAddress = "127.0.0.2";
    tolvera::PublicAddressForTests public_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace testsupport
