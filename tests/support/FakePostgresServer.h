#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace dc::test {

// A listener on 127.0.0.1 that speaks just enough of PostgreSQL's protocol to let a client log
// in (no password, no TLS), answers the first `setUpQueries` queries with an empty success, and
// then closes the connection at the next one, as a server that dies right after the login does.
// Each connection is served the same way; the destructor stops it.
class FakePostgresServer
{
public:
    explicit FakePostgresServer(int setUpQueries = 0);
    ~FakePostgresServer();
    FakePostgresServer(const FakePostgresServer&) = delete;
    FakePostgresServer& operator=(const FakePostgresServer&) = delete;

    int port() const { return m_port; }
    // A port of 127.0.0.1 that was free a moment ago and has nobody listening on it.
    static int unusedPort();
    // "Provider=PostgreSQL;Data Source=127.0.0.1:<port>;Initial Catalog=pdv;User ID=caixa"
    QString connectionString() const;
    // Queries answered before a close, summed over all connections.
    int queriesAnswered() const { return m_answered; }

private:
    void serve();
    void serveOne(int client);

    int m_setUpQueries;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

} // namespace dc::test
