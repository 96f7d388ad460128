#pragma once
// Bounds every wait for the server on the client side. The server's statement and lock timeouts act
// only while the server answers; a stopped backend or a network path that silently drops packets
// would keep a call blocked without limit. Each call to the server arms a deadline for the session's
// socket; when it passes, the socket is shut down, the blocked call returns with an error and the
// connection counts as lost (it is made again for the next action).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace db {

class Watchdog {
public:
    static Watchdog& instance();
    // Shuts the socket down after the time unless disarmed first; sets *fired then. Answers a token.
    std::uint64_t arm(int socket, std::chrono::milliseconds after, std::atomic<bool>* fired);
    // After this returns the socket is never touched for that token.
    void disarm(std::uint64_t token);

private:
    Watchdog();
    struct State;
    State* m_state;
};

// Arms the watchdog for one call on a session's socket for as long as the guard lives. A socket
// below 0 or a time of zero arms nothing.
class WatchdogGuard {
public:
    WatchdogGuard(int socket, std::chrono::milliseconds after, std::atomic<bool>* fired);
    ~WatchdogGuard();
    WatchdogGuard(const WatchdogGuard&) = delete;
    WatchdogGuard& operator=(const WatchdogGuard&) = delete;

private:
    std::uint64_t m_token = 0;
};

// The connected sockets of this process whose peer looks like a PostgreSQL server at the port: a
// Unix socket named .s.PGSQL.<port>, or a TCP peer at that port.
std::vector<int> ServerSockets(int port);

}  // namespace db
