#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// A port on 127.0.0.1 that takes every connection and closes it at once: a service
// that can be reached but answers nothing, each request failing as soon as it is
// sent. Unlike a refusing port, it tells the command line's reachability probe that
// the network is there.
class ClosingPort {
public:
    ClosingPort()
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            ::listen(fd_, SOMAXCONN) != 0)
            return;
        port_ = ntohs(address.sin_port);
        closer_ = std::thread([fd = fd_] {
            for (int taken; (taken = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                ::close(taken);
        });
    }
    ~ClosingPort() {
        ::shutdown(fd_, SHUT_RDWR); // wakes the accept, which then fails
        if (closer_.joinable())
            closer_.join();
        ::close(fd_);
    }
    ClosingPort(const ClosingPort &) = delete;
    ClosingPort &operator=(const ClosingPort &) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
    std::thread closer_;
};

} // namespace testsupport
