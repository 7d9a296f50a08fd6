/*
 * Forwards each TCP connection accepted on a loopback port to a new connection to a Unix socket,
 * holding the bytes of each direction as timed chunks. The constructor binds to port 0 and reads
 * back the port chosen, creates a wake pipe and starts a thread running serve. The destructor
 * writes to the pipe to stop that thread. Each turn of serve builds a poll set from the pipe, the
 * listener and two descriptors per pair, and waits until the earliest chunk is due. It then
 * accepts new clients, reads, writes out due chunks and drops closed pairs. m_roundTrips is
 * changed on the serve thread and read from others, hence atomic.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace dc::test {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read from one side that are written to the other once due has passed; due is the read time
// plus the delay.
struct Chunk
{
    Clock::time_point due;
    std::vector<char> bytes;
};

// One client and its connection to the server, each direction with the chunks still held.
struct Pair
{
    int client = -1;
    int server = -1;
    // Each queue is in due order, because every new chunk's due is a later now plus the same
    // delay, so only the front needs checking.
    std::deque<Chunk> toServer;
    std::deque<Chunk> toClient;
    bool clientSpoke = false; // since the server last answered
    // Cleared when a read returns 0 or an error or a write throws; the pair is closed and erased
    // at the end of that turn.
    bool open = true;
};

// Loops until every byte is written, since write may take only part; an error or a zero return
// throws, and serve then closes the pair.
void writeAll(int fd, const std::vector<char>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw std::runtime_error("proxy: write failed");
        done += static_cast<size_t>(n);
    }
}

// The length check leaves room for the terminating NUL that memcpy copies with the path. On
// failure this throws, and serve closes the client it just accepted.
int connectUnix(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error("proxy: socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        throw std::runtime_error("proxy: cannot reach " + path);
    }
    return fd;
}

} // namespace

DelayProxy::DelayProxy(std::string unixSocketPath, double oneWayDelayMs)
    : m_target(std::move(unixSocketPath)), m_delayMs(oneWayDelayMs)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reports for port().
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0)
        throw std::runtime_error("proxy: cannot listen on 127.0.0.1");
    socklen_t length = sizeof(address);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The pipe only serves to wake ppoll in serve so the destructor can stop it.
    int wake[2];
    if (::pipe(wake) != 0)
        throw std::runtime_error("proxy: pipe failed");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    // The thread starts last, once every member that serve reads is set.
    m_thread = std::thread([this] { serve(); });
}

DelayProxy::~DelayProxy()
{
    // Any byte in the pipe makes serve leave its loop. The listener and pipe are closed only after
    // join, so the thread never polls a closed descriptor.
    const char stop = 's';
    (void)::write(m_wakeWrite, &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void DelayProxy::serve()
{
    // The delay in milliseconds is converted once to the clock's own tick type.
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(m_delayMs));
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // fds[0] is the wake pipe and fds[1] the listener; pair i then has its client at 2 + 2i
        // and its server at 3 + 2i, which the read loop below relies on.
        std::vector<pollfd> fds{{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const Pair& pair : pairs) {
            fds.push_back({pair.client, POLLIN, 0});
            fds.push_back({pair.server, POLLIN, 0});
            if (!pair.toServer.empty())
                next = std::min(next, pair.toServer.front().due);
            if (!pair.toClient.empty())
                next = std::min(next, pair.toClient.front().due);
        }
        timespec timeout{};
        timespec* wait = nullptr;
        // With no chunk held, ppoll waits with no timeout. Otherwise it waits until the earliest
        // due time, clamped to zero when already past; a chunk due in 1.5 ms gives tv_sec 0 and
        // tv_nsec 1500000.
        if (next != Clock::time_point::max()) {
            const auto left = std::max(Clock::duration::zero(), next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = ns / 1000000000;
            timeout.tv_nsec = ns % 1000000000;
            wait = &timeout;
        }
        // A failed ppoll, such as one interrupted by a signal, restarts the turn with a rebuilt
        // poll set.
        if (::ppoll(fds.data(), fds.size(), wait, nullptr) < 0)
            continue;
        // Chunks still held when the pipe wakes the loop are never sent; the sockets are closed
        // after the loop.
        if (fds[0].revents != 0)
            break;
        // Only the pairs polled above have entries in fds; one accepted now waits a turn.
        const size_t polled = pairs.size();
        // A client whose Unix connection fails is closed at once. TCP_NODELAY stops the kernel
        // holding back small writes to the client, so the only delay is the proxy's own.
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                const int yes = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
                try {
                    pairs.push_back(Pair{client, connectUnix(m_target), {}, {}, false, true});
                } catch (const std::exception&) {
                    ::close(client);
                }
            }
        }
        // One timestamp serves all reads in this turn.
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < polled; ++i) {
            Pair& pair = pairs[i];
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[3 + 2 * i].revents;
            // POLLHUP and POLLERR also lead to a read, which then returns 0 or -1 and marks the
            // pair closed.
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(pair.client, buffer.data(), buffer.size());
                if (n <= 0) {
                    pair.open = false;
                } else {
                    // Only the first chunk after an answer counts. With a 10 ms delay, two reads 2
                    // ms apart count one round trip, and by the merge below they travel as one
                    // chunk, since the first is still due 8 ms later.
                    if (!pair.clientSpoke)
                        ++m_roundTrips;
                    pair.clientSpoke = true;
                    // Chunks still held travel as one: a batch the client's socket happened
                    // to split reaches the server whole, as over a real link, and is not
                    // answered piecemeal (which would read as extra round trips).
                    if (!pair.toServer.empty() && pair.toServer.back().due > now)
                        pair.toServer.back().bytes.insert(pair.toServer.back().bytes.end(),
                                                          buffer.begin(), buffer.begin() + n);
                    else
                        pair.toServer.push_back(
                            {now + delay, {buffer.begin(), buffer.begin() + n}});
                }
            }
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(pair.server, buffer.data(), buffer.size());
                if (n <= 0) {
                    pair.open = false;
                } else {
                    // Any bytes from the server end the client's turn, so the next client chunk
                    // starts a new round trip. Answers are not merged, and each keeps its own due
                    // time.
                    pair.clientSpoke = false;
                    pair.toClient.push_back({now + delay, {buffer.begin(), buffer.begin() + n}});
                }
            }
        }
        // A second clock reading, taken after the reads, so chunks that fell due meanwhile go out
        // this turn. With a delay of 0, every chunk is already due here and leaves in the turn it
        // arrived.
        const Clock::time_point after = Clock::now();
        for (Pair& pair : pairs) {
            try {
                // Only fronts are checked because each queue is in due order.
                while (!pair.toServer.empty() && pair.toServer.front().due <= after) {
                    writeAll(pair.server, pair.toServer.front().bytes);
                    pair.toServer.pop_front();
                }
                while (!pair.toClient.empty() && pair.toClient.front().due <= after) {
                    writeAll(pair.client, pair.toClient.front().bytes);
                    pair.toClient.pop_front();
                }
            } catch (const std::exception&) {
                pair.open = false;
            }
        }
        // Closed pairs are removed only here, after the reads that find a pair by its place in
        // fds.
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->open) {
                ++it;
                continue;
            }
            ::close(it->client);
            ::close(it->server);
            it = pairs.erase(it);
        }
    }
    // Reached only through the wake pipe.
    for (Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}

} // namespace dc::test
