/*
 * Carries one accepted connection from admission to close, on the thread that runs
 * process_and_close_socket. The connection first takes a slot from its peer's share; then each
 * request has its head buffered, is marked busy and goes to httplib, which reads and writes
 * through ClientStream. Waits in that stream go through one polling function that watches the
 * deadlines, the server's stop and eviction. The slot lists are shared by the connection threads
 * under the server's mutex, while the eviction flag is atomic because the stream polls it without
 * the lock.
 */
#include "GuardedServer.h"

#include "PeerAddress.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brelic::objectstore {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a stopping server, or a connection told
// to make room, is noticed at once.
constexpr std::chrono::milliseconds kSlice{100};
// Far above any head the app's client sends; httplib refuses long lines itself.
constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kReadChunk = 16 * 1024;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Header lines arrive here with their line ending, so CR and LF are cut from the back as well
    // as blanks.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// On failure, or for a family other than IPv4 and IPv6, ip ends up empty and port 0.
void socketAddress(socket_t fd, bool local, std::string &ip, int &port)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto *sa = reinterpret_cast<sockaddr *>(&storage);
    const int rc = local ? ::getsockname(fd, sa, &length) : ::getpeername(fd, sa, &length);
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

class ClientStream;

struct Current {
    ClientStream *stream = nullptr;
    GuardedServer::RequestState *request = nullptr;
};
// Set only while process_request runs, so that handlers on this thread can reach their request.
// Both pointers refer to locals of process_and_close_socket and own nothing.
thread_local Current tlCurrent;

class ClientStream final : public httplib::Stream {
public:
    enum class Head { Complete, TooLarge, Failed };

    ClientStream(socket_t fd, const ConnectionLimits &limits, std::function<bool()> stopping)
        : m_fd(fd), m_limits(limits), m_stopping(std::move(stopping))
    {
    }

    bool is_readable() const override { return m_offset < m_pending.size() || wait(POLLIN, m_readDeadline); }
    bool is_writable() const override { return wait(POLLOUT, m_writeDeadline); }

    ssize_t read(char *ptr, size_t size) override
    {
        // Buffered bytes are handed out before the socket is touched again. With none left, an
        // orderly close by the peer reads as 0, and a timeout, eviction or error as -1.
        if (m_offset == m_pending.size() && !fill())
            return m_eof ? 0 : -1;
        const size_t n = std::min(size, m_pending.size() - m_offset);
        std::memcpy(ptr, m_pending.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // The first write starts the clock and later writes share it, so a slow reader cannot
        // extend the response by taking a few bytes at a time. It is cleared by waitForRequest,
        // startBody and answer.
        if (!m_writeDeadline)
            m_writeDeadline = Clock::now() + m_limits.response;
        for (;;) {
            if (!wait(POLLOUT, m_writeDeadline)) {
                m_broken = true;
                return -1;
            }
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a process-wide
            // SIGPIPE. The count returned may be less than size, and the caller sends the rest.
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0)
                return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                m_broken = true;
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { socketAddress(m_fd, false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { socketAddress(m_fd, true, ip, port); }
    socket_t socket() const override { return m_fd; }

    // True once the next request has begun to arrive (or the peer closed),
    // false when it stayed idle for the keep-alive time or the server stops.
    bool waitForRequest()
    {
        m_readDeadline.reset();
        m_writeDeadline.reset();
        // Bytes of the next request may have come in with the previous one; polling the socket
        // would miss them.
        if (m_offset < m_pending.size())
            return true;
        return wait(POLLIN, Clock::now() + m_limits.keepAlive);
    }

    // Reads up to the end of the request head within the head deadline, and
    // takes the Range headers out of it; httplib then reads the head from
    // here at once.
    Head readHead(std::vector<std::string> &ranges)
    {
        m_readDeadline = Clock::now() + m_limits.head;
        // Drops what httplib has consumed and keeps the rest, which is the start of this request.
        m_pending.erase(0, m_offset);
        m_offset = 0;
        size_t line = 0;
        for (;;) {
            const size_t end = m_pending.find('\n', line);
            // Without a newline, find gives npos and the minimum is the buffered size, so an
            // endless line is caught too. With one, only the bytes up to it count, not body bytes
            // that came along.
            if (std::min(end, m_pending.size()) >= kMaxHeadBytes)
                return Head::TooLarge;
            if (end == std::string::npos) {
                if (!fill())
                    return Head::Failed;
                // Searches again from the start of the unfinished line, now with more bytes behind
                // it.
                continue;
            }
            const bool empty = end == line || (end == line + 1 && m_pending[line] == '\r');
            line = end + 1;
            if (empty)
                break;
        }
        std::string head;
        head.reserve(line);
        bool requestLine = true;
        for (size_t at = 0; at < line;) {
            const size_t next = m_pending.find('\n', at) + 1;
            const std::string_view text(m_pending.data() + at, next - at);
            const size_t colon = text.find(':');
            // The request line is copied unchanged even if its target holds a colon. For a header
            // such as "Range: bytes=0-9" the trimmed value "bytes=0-9" goes to ranges and the line
            // is left out of the head.
            if (!requestLine && colon != std::string_view::npos
                && equalsIgnoringCase(trimmed(text.substr(0, colon)), "range"))
                ranges.emplace_back(trimmed(text.substr(colon + 1)));
            else
                head.append(text);
            requestLine = false;
            at = next;
        }
        // Body bytes already received stay behind the shortened head; m_offset is 0, so httplib
        // starts reading at the request line.
        m_pending = head + m_pending.substr(line);
        return Head::Complete;
    }

    void startBody()
    {
        m_readDeadline = Clock::now() + m_limits.body;
        m_writeDeadline.reset();
    }

    // A read or write failed or ran out of time: what is left on the wire
    // cannot be trusted to start a request.
    bool broken() const { return m_broken; }

    // Sends a whole answer of our own, within the response deadline.
    void answer(const std::string &bytes)
    {
        m_writeDeadline.reset();
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = write(bytes.data() + sent, bytes.size() - sent);
            if (n < 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    // Reads and drops what the peer still sends, for a short while, so that
    // closing does not reset the connection before the answer is read.
    void linger()
    {
        ::shutdown(m_fd, SHUT_WR);
        // One fixed end for the whole loop: a peer that keeps sending cannot prolong it.
        const auto until = Clock::now() + m_limits.linger;
        char sink[kReadChunk];
        while (wait(POLLIN, until)) {
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
        }
    }

private:
    bool fill()
    {
        // Resets the buffer only once it is used up. In readHead the offset is 0, so a partly
        // received head is kept and positions in it stay valid.
        if (m_offset == m_pending.size()) {
            m_pending.clear();
            m_offset = 0;
        }
        char chunk[kReadChunk];
        for (;;) {
            if (!wait(POLLIN, m_readDeadline)) {
                m_broken = true;
                return false;
            }
            // Readiness from poll is only a hint, so the receive does not block, and EAGAIN or
            // EINTR leads back to waiting.
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_pending.append(chunk, static_cast<size_t>(n));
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
    // connection's life; false when any of them ran out first.
    bool wait(short events, std::optional<Clock::time_point> deadline) const
    {
        // Each call gets a fresh I/O limit, while the deadline is absolute and spans calls. With
        // the defaults, a silent peer in mid-head is dropped by the 10 s head deadline, long
        // before the 90 s wait.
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
            // Rounded up, since a remainder below 1 ms would otherwise become a timeout of 0 and
            // make the loop spin.
            const int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
            const int rc = ::poll(&p, 1, timeout);
            // Errors and hang-ups count as ready too; the recv or send that follows reports them.
            if (rc > 0)
                return true;
            if (rc < 0 && errno != EINTR)
                return false;
        }
    }

    socket_t m_fd;
    // Refers to the server's own limits, so the server must outlive the stream.
    const ConnectionLimits &m_limits;
    std::function<bool()> m_stopping;
    std::optional<Clock::time_point> m_readDeadline;
    std::optional<Clock::time_point> m_writeDeadline;
    std::string m_pending; // received, not yet handed to httplib
    size_t m_offset = 0;
    bool m_eof = false;
    mutable bool m_broken = false;
};

// Drops what already arrived, so that closing sends an orderly end rather
// than a reset that could destroy the answer on its way.
void discardPending(socket_t fd)
{
    char sink[kReadChunk];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

// Each line in extraHeaders must end in CR LF itself, as the text is inserted between two headers.
std::string closingAnswer(const char *statusLine, const std::string &body, const char *extraHeaders = "")
{
    return std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Type: application/json\r\n" + extraHeaders
        + "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Neither the send nor the reads block, so a refused peer cannot hold the thread.
void refuseBusy(socket_t fd)
{
    static const std::string answer =
        closingAnswer("503 Service Unavailable",
                      R"({"statusCode":"503","error":"SlowDown","message":"Too many connections from this client"})",
                      "Retry-After: 1\r\n");
    discardPending(fd);
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    discardPending(fd);
}

} // namespace

// Owned by the connection's thread; m_slots holds only raw pointers, so a slot must leave its list
// before it is destroyed.
struct GuardedServer::Slot {
    std::string peer;
    Clock::time_point waitingSince = Clock::now();
    bool busy = false;                // guarded by the server's mutex
    std::atomic<bool> evicted{false}; // the connection is to close
};

GuardedServer::RequestState *GuardedServer::currentRequest() { return tlCurrent.request; }

void GuardedServer::startBody() const
{
    if (tlCurrent.stream && tlCurrent.request)
        tlCurrent.stream->startBody();
}

std::unique_ptr<GuardedServer::Slot> GuardedServer::admit(const std::string &peer)
{
    std::lock_guard lock(m_mutex);
    std::vector<Slot *> &held = m_slots[peer];
    // A limit of zero or less still admits one connection. At 96 held with one waiting, that one
    // is evicted and the newcomer brings the count back to 96.
    if (held.size() >= static_cast<size_t>(std::max(1, m_limits.maxPerClient))) {
        Slot *longest = nullptr;
        for (Slot *slot : held) {
            if (!slot->busy && (!longest || slot->waitingSince < longest->waitingSince))
                longest = slot;
        }
        if (!longest) {
            if (held.empty())
                m_slots.erase(peer);
            return nullptr;
        }
        longest->evicted = true;
        // Removed from the list at once, although its thread may need up to one polling slice to
        // notice the flag and close the socket.
        held.erase(std::find(held.begin(), held.end(), longest));
    }
    auto slot = std::make_unique<Slot>();
    slot->peer = peer;
    held.push_back(slot.get());
    return slot;
}

void GuardedServer::release(Slot &slot)
{
    std::lock_guard lock(m_mutex);
    // admit already took an evicted slot out of the list.
    if (slot.evicted)
        return;
    const auto it = m_slots.find(slot.peer);
    if (it == m_slots.end())
        return;
    std::erase(it->second, &slot);
    if (it->second.empty())
        m_slots.erase(it);
}

bool GuardedServer::setBusy(Slot &slot)
{
    // Under the same lock as admit, a slot is either evicted before it turns busy or passed over
    // while it is, so a running request never loses its place.
    std::lock_guard lock(m_mutex);
    if (slot.evicted)
        return false;
    slot.busy = true;
    return true;
}

void GuardedServer::setWaiting(Slot &slot)
{
    std::lock_guard lock(m_mutex);
    slot.busy = false;
    slot.waitingSince = Clock::now();
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    socketAddress(sock, false, address, port);
    const std::unique_ptr<Slot> slot = admit(peerOf(address));
    if (!slot) {
        refuseBusy(sock);
        ::close(sock);
        return true;
    }
    // The slot is declared before the stream and so outlives the flag pointer captured here.
    ClientStream stream(sock, m_limits,
                        [this, evicted = &slot->evicted] { return svr_sock_ == INVALID_SOCKET || evicted->load(); });
    // Serves at least one request; on the last one, left == 1 tells httplib to close the
    // connection after its answer.
    for (size_t left = std::max<size_t>(keep_alive_max_count_, 1); left > 0; --left) {
        setWaiting(*slot);
        if (!stream.waitForRequest())
            break;
        RequestState state;
        const ClientStream::Head head = stream.readHead(state.ranges);
        if (head == ClientStream::Head::TooLarge) {
            stream.answer(closingAnswer(
                "431 Request Header Fields Too Large",
                R"({"statusCode":"431","error":"InvalidRequest","message":"Request head too large"})"));
            stream.linger();
            break;
        }
        // The slot counts as waiting until the head is complete, so it may have been evicted
        // meanwhile; the request is then dropped without an answer.
        if (head != ClientStream::Head::Complete || !setBusy(*slot))
            break;
        tlCurrent = {&stream, &state};
        bool connectionClosed = false;
        const bool ok = process_request(stream, left == 1, connectionClosed,
                                        // Ranges are answered by the handlers, which know the object.
                                        [](httplib::Request &req) { req.ranges.clear(); });
        // state and its ranges end with this iteration, so the thread must not keep pointing at
        // them.
        tlCurrent = {};
        if (state.closeAfter && !stream.broken()) {
            // Lingering counts as waiting, so a new connection of the same peer can take this slot
            // and cut the linger short.
            setWaiting(*slot);
            stream.linger();
        }
        if (!ok || connectionClosed || state.closeAfter || stream.broken())
            break;
    }
    release(*slot);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

} // namespace brelic::objectstore
