#pragma once

// httplib's server with the connection handling a public-facing store needs:
// the request head read here, within a deadline of its own, before httplib
// parses it; deadlines for the body and for writing the response (httplib
// only bounds each single read and write); a cap on the connections one
// peer (peerOf) may hold, where a connection that is only waiting for its
// next request makes room for a new one; and a prompt end of every
// connection when the server stops. Internal to the library.
#include <httplib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brelic::objectstore {

struct ConnectionLimits {
    std::chrono::milliseconds ioWait{90000};    // longest single wait for the peer
    std::chrono::milliseconds head{10000};      // first byte to end of the request head
    std::chrono::milliseconds body{120000};     // end of the head to end of the body
    std::chrono::milliseconds response{120000}; // first byte of the answer to its last
    std::chrono::milliseconds keepAlive{5000};  // idle wait for the next request
    std::chrono::milliseconds linger{2000};     // reading what a refused client still sends
    int maxPerClient = 96;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits) : m_limits(limits) {}

    // Per request, on the thread serving it; none outside of a request.
    struct RequestState {
        bool headChecked = false;  // the pre-routing check ran
        bool closeAfter = false;   // the body may be unread: end the connection
        // The Range header, taken out of the head before httplib reads it:
        // httplib refuses with 416 what a store ignores or serves.
        std::vector<std::string> ranges;
    };
    static RequestState *currentRequest();

    // Switches the running request from its head deadline to its body
    // deadline; the response deadline starts with the next byte written.
    void startBody() const;

    const ConnectionLimits &limits() const { return m_limits; }

private:
    struct Slot;

    bool process_and_close_socket(socket_t sock) override;

    // A slot for a new connection of this peer, or none when the peer's
    // connections are all busy with requests. At the cap, the connection
    // that has waited longest for its next request is told to close.
    std::unique_ptr<Slot> admit(const std::string &peer);
    void release(Slot &slot);
    // False when the slot was given up to a newer connection meanwhile.
    bool setBusy(Slot &slot);
    void setWaiting(Slot &slot);

    ConnectionLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, std::vector<Slot *>> m_slots;
};

} // namespace brelic::objectstore
