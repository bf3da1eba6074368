#pragma once

// httplib's server with the connection handling a public-facing store needs:
// a deadline for each request head and body (httplib only bounds each single
// read), a cap on the connections one peer address may hold, and a prompt
// end of every connection when the server stops. Internal to the library.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace brelic::objectstore {

struct ConnectionLimits {
    std::chrono::milliseconds ioWait{90000};    // longest single wait for the peer
    std::chrono::milliseconds head{10000};      // first byte to end of the request head
    std::chrono::milliseconds body{120000};     // end of the head to end of the body
    std::chrono::milliseconds keepAlive{5000};  // idle wait for the next request
    std::chrono::milliseconds linger{2000};     // reading what a refused client still sends
    int maxPerClient = 24;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits) : m_limits(limits) {}

    // Per request, on the thread serving it; none outside of a request.
    struct RequestState {
        bool headChecked = false;  // the pre-routing check ran
        bool closeAfter = false;   // the body may be unread: end the connection
    };
    static RequestState *currentRequest();

    // Switches the running request from its head deadline to its body deadline.
    void startBody() const;

    const ConnectionLimits &limits() const { return m_limits; }

private:
    bool process_and_close_socket(socket_t sock) override;

    bool admit(const std::string &peer);
    void release(const std::string &peer);

    ConnectionLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, int> m_perClient;
};

} // namespace brelic::objectstore
