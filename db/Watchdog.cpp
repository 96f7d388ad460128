/*
 * Runs one detached thread that shuts down a socket once its armed deadline passes. arm and disarm
 * add and remove deadlines under the shared mutex, and WatchdogGuard pairs them around one call.
 * ServerSockets walks /proc/self/fd to find the sockets whose peer is a PostgreSQL server at a
 * port.
 */
#include "db/Watchdog.h"

#include <QDir>
#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace db {

struct Watchdog::State {
    struct Entry {
        std::chrono::steady_clock::time_point deadline;
        int socket;
        std::atomic<bool>* fired;
    };
    std::mutex mutex;
    std::condition_variable changed;
    // The map is keyed by token, not by deadline, so run finds the earliest deadline by scanning
    // every entry.
    std::map<std::uint64_t, Entry> armed;
    std::uint64_t next = 1;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (armed.empty()) {
                // arm notifies the thread, so the first deadline ends this wait.
                changed.wait(lock);
                continue;
            }
            auto first = armed.begin();
            for (auto it = armed.begin(); it != armed.end(); ++it)
                if (it->second.deadline < first->second.deadline) first = it;
            if (std::chrono::steady_clock::now() < first->second.deadline) {
                // A wake-up from a notify, or a spurious one, loops back. The map may have gained
                // an earlier deadline or lost this one.
                changed.wait_until(lock, first->second.deadline);
                continue;
            }
            // the call is still blocked (its guard would have disarmed under this mutex): the socket
            // is still the session's own, so shutting it down cannot hit another descriptor
            first->second.fired->store(true);
            ::shutdown(first->second.socket, SHUT_RDWR);
            // Erasing the entry right after firing keeps one token from shutting its socket down
            // twice.
            armed.erase(first);
        }
    }
};

Watchdog::Watchdog() : m_state(new State) {
    std::thread([s = m_state] { s->run(); }).detach();  // lives as long as the program
}

Watchdog& Watchdog::instance() {
    static Watchdog* w = new Watchdog;  // never destroyed: its thread may outlive static destruction
    return *w;
}

std::uint64_t Watchdog::arm(int socket, std::chrono::milliseconds after, std::atomic<bool>* fired) {
    std::lock_guard lock(m_state->mutex);
    // Tokens start at 1, so a guard's token of 0 means nothing is armed.
    const std::uint64_t token = m_state->next++;
    m_state->armed.emplace(token, State::Entry{std::chrono::steady_clock::now() + after, socket, fired});
    m_state->changed.notify_one();
    return token;
}

void Watchdog::disarm(std::uint64_t token) {
    std::lock_guard lock(m_state->mutex);
    // While this holds the mutex, the thread cannot be firing the entry. Erasing a token that
    // already fired, or was never armed, does nothing.
    m_state->armed.erase(token);
}

WatchdogGuard::WatchdogGuard(int socket, std::chrono::milliseconds after, std::atomic<bool>* fired) {
    if (socket >= 0 && after.count() > 0) m_token = Watchdog::instance().arm(socket, after, fired);
}

WatchdogGuard::~WatchdogGuard() {
    if (m_token) Watchdog::instance().disarm(m_token);
}

std::vector<int> ServerSockets(int port) {
    const QString unixName = QStringLiteral(".s.PGSQL.%1").arg(port);
    std::vector<int> out;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        struct stat st {};
        // Names that are not numbers are skipped, and so is any descriptor that is not a socket,
        // such as the one the directory listing itself used.
        if (!ok || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        // Listening or unconnected sockets have no peer, so they are skipped.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
        if (peer.ss_family == AF_INET) {
            if (ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port) == port) out.push_back(fd);
        } else if (peer.ss_family == AF_INET6) {
            if (ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port) == port) out.push_back(fd);
        } else if (peer.ss_family == AF_UNIX) {
            const auto* un = reinterpret_cast<const sockaddr_un*>(&peer);
            // For port 5432 the name sought is ".s.PGSQL.5432". It matches at the end of the path,
            // whatever directory holds it.
            if (QString::fromLocal8Bit(un->sun_path).endsWith(unixName)) out.push_back(fd);
        }
    }
    return out;
}

}  // namespace db
