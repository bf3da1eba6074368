#include "GuardedServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brelic::objectstore {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a stopping server is noticed at once.
constexpr std::chrono::milliseconds kSlice{100};

class ClientStream;

struct Current {
    ClientStream *stream = nullptr;
    GuardedServer::RequestState *request = nullptr;
};
thread_local Current tlCurrent;

class ClientStream final : public httplib::Stream {
public:
    ClientStream(socket_t fd, const ConnectionLimits &limits, std::function<bool()> stopping)
        : m_fd(fd), m_limits(limits), m_stopping(std::move(stopping))
    {
    }

    bool is_readable() const override { return m_begin < m_end || wait(POLLIN, m_readDeadline); }
    bool is_writable() const override { return wait(POLLOUT, std::nullopt); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_begin == m_end && !fill())
            return m_eof ? 0 : -1;
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        for (;;) {
            if (!wait(POLLOUT, std::nullopt)) {
                m_broken = true;
                return -1;
            }
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0)
                return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                m_broken = true;
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    socket_t socket() const override { return m_fd; }

    // True once the next request has begun to arrive (or the peer closed),
    // false when it stayed idle for the keep-alive time or the server stops.
    bool waitForRequest()
    {
        m_readDeadline.reset();
        if (m_begin < m_end)
            return true;
        return wait(POLLIN, Clock::now() + m_limits.keepAlive);
    }

    void setReadDeadline(std::chrono::milliseconds fromNow) { m_readDeadline = Clock::now() + fromNow; }

    // A read or write failed or ran out of time: what is left on the wire
    // cannot be trusted to start a request.
    bool broken() const { return m_broken; }

    // Reads and drops what the peer still sends, for a short while, so that
    // closing does not reset the connection before the answer is read.
    void linger()
    {
        ::shutdown(m_fd, SHUT_WR);
        const auto until = Clock::now() + m_limits.linger;
        char sink[16 * 1024];
        while (wait(POLLIN, until)) {
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
        }
    }

private:
    bool fill()
    {
        for (;;) {
            if (!wait(POLLIN, m_readDeadline)) {
                m_broken = true;
                return false;
            }
            const ssize_t n = ::recv(m_fd, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_begin = 0;
                m_end = static_cast<size_t>(n);
                return true;
            }
            if (n == 0) {
                m_eof = true;
                m_broken = true;
                return false;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                m_broken = true;
                return false;
            }
        }
    }

    // Waits for the events within one I/O wait, the deadline and the
    // server's life; false when any of them ran out first.
    bool wait(short events, std::optional<Clock::time_point> deadline) const
    {
        const auto ioEnd = Clock::now() + m_limits.ioWait;
        const auto end = deadline ? std::min(*deadline, ioEnd) : ioEnd;
        for (;;) {
            if (m_stopping())
                return false;
            const auto now = Clock::now();
            if (now >= end)
                return false;
            const auto slice = std::min<Clock::duration>(end - now, kSlice);
            pollfd p{m_fd, events, 0};
            const int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
            const int rc = ::poll(&p, 1, timeout);
            if (rc > 0)
                return true;
            if (rc < 0 && errno != EINTR)
                return false;
        }
    }

    void address(bool local, std::string &ip, int &port) const
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        auto *sa = reinterpret_cast<sockaddr *>(&storage);
        const int rc = local ? ::getsockname(m_fd, sa, &length) : ::getpeername(m_fd, sa, &length);
        ip.clear();
        port = 0;
        if (rc != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (storage.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (storage.ss_family == AF_INET6) {
            const auto *in = reinterpret_cast<const sockaddr_in6 *>(&storage);
            ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    socket_t m_fd;
    const ConnectionLimits &m_limits;
    std::function<bool()> m_stopping;
    std::optional<Clock::time_point> m_readDeadline;
    char m_buffer[16 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    mutable bool m_broken = false;
};

// Drops what already arrived, so that closing sends an orderly end rather
// than a reset that could destroy the answer on its way.
void discardPending(socket_t fd)
{
    char sink[16 * 1024];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

void refuseBusy(socket_t fd)
{
    static const std::string body =
        R"({"statusCode":"503","error":"SlowDown","message":"Too many connections from this client"})";
    const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                               "Retry-After: 1\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    discardPending(fd);
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    discardPending(fd);
}

} // namespace

GuardedServer::RequestState *GuardedServer::currentRequest() { return tlCurrent.request; }

void GuardedServer::startBody() const
{
    if (tlCurrent.stream && tlCurrent.request)
        tlCurrent.stream->setReadDeadline(m_limits.body);
}

bool GuardedServer::admit(const std::string &peer)
{
    std::lock_guard lock(m_mutex);
    int &count = m_perClient[peer];
    if (count >= m_limits.maxPerClient) {
        if (count == 0)
            m_perClient.erase(peer);
        return false;
    }
    ++count;
    return true;
}

void GuardedServer::release(const std::string &peer)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_perClient.find(peer);
    if (it != m_perClient.end() && --it->second <= 0)
        m_perClient.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    ClientStream stream(sock, m_limits, [this] { return svr_sock_ == INVALID_SOCKET; });
    std::string peer;
    int peerPort = 0;
    stream.get_remote_ip_and_port(peer, peerPort);
    if (!admit(peer)) {
        refuseBusy(sock);
        ::close(sock);
        return true;
    }
    for (size_t left = std::max<size_t>(keep_alive_max_count_, 1); left > 0; --left) {
        if (!stream.waitForRequest())
            break;
        stream.setReadDeadline(m_limits.head);
        RequestState state;
        tlCurrent = {&stream, &state};
        bool connectionClosed = false;
        const bool ok = process_request(stream, left == 1, connectionClosed,
                                        // Ranges are answered by the handlers, which know the object.
                                        [](httplib::Request &req) { req.ranges.clear(); });
        tlCurrent = {};
        if (state.closeAfter && !stream.broken())
            stream.linger();
        if (!ok || connectionClosed || state.closeAfter || stream.broken())
            break;
    }
    release(peer);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

} // namespace brelic::objectstore
