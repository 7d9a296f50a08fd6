#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace dc::test {

// A TCP listener on 127.0.0.1 that forwards every connection to a Unix socket (a PostgreSQL
// server's), holding each chunk for a one-way delay in both directions, so a benchmark sees the
// cost a till pays over a real network (a delay of 0 forwards at once). It also counts round
// trips: a chunk from the client that follows an answer of the server (or opens the connection)
// starts one, so statements sent together before their answers are collected count once.
class DelayProxy
{
public:
    DelayProxy(std::string unixSocketPath, double oneWayDelayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return m_port; }
    double oneWayDelayMs() const { return m_delayMs; }
    long roundTrips() const { return m_roundTrips.load(); }
    void resetRoundTrips() { m_roundTrips = 0; }

private:
    void serve();

    std::string m_target;
    double m_delayMs;
    int m_listener = -1;
    int m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<long> m_roundTrips{0};
    std::thread m_thread;
};

} // namespace dc::test
