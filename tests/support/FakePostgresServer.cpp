/*
 * Runs a minimal PostgreSQL backend on a loopback port, on one thread. serve polls the listener
 * every 50 ms so it notices m_stopping, then accepts one client at a time, and serveOne handles it
 * to the end before the next one is accepted. serveOne declines TLS and GSS requests and sends a
 * fixed login sequence. It then answers simple queries and Syncs until m_setUpQueries have been
 * answered, then returns at the next one, and the connection is closed. Messages are framed by
 * hand with 32-bit lengths in network byte order; m_answered is atomic because the test thread
 * reads it.
 */
#include "FakePostgresServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace dc::test {

namespace {

// Appends value in network byte order, the order every length and code in the protocol uses.
void putInt32(std::string& out, uint32_t value)
{
    const uint32_t big = htonl(value);
    out.append(reinterpret_cast<const char*>(&big), 4);
}

// One backend message: type byte, length (itself included), body.
std::string message(char type, const std::string& body)
{
    // The length counts itself but not the type byte, hence body size plus 4; for 'Z' with body
    // "I" it is 5.
    std::string out(1, type);
    putInt32(out, static_cast<uint32_t>(body.size() + 4));
    return out + body;
}

// A ParameterStatus message: name and value, each ended by a NUL.
std::string parameterStatus(const char* name, const char* value)
{
    return message('S', std::string(name) + '\0' + value + '\0');
}

// Returns false at end of stream or on error, which every caller takes as the client having gone.
bool readExactly(int socket, char* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(socket, buffer + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool sendAll(int socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

uint32_t readInt32(const char* bytes)
{
    uint32_t big = 0;
    // memcpy reads the four bytes wherever they sit in the buffer, with no alignment needed.
    std::memcpy(&big, bytes, 4);
    return ntohl(big);
}

} // namespace

FakePostgresServer::FakePostgresServer(int setUpQueries) : m_setUpQueries(setUpQueries)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Binding port 0 asks the kernel for a free port, and getsockname reports which one.
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the fake server cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakePostgresServer::~FakePostgresServer()
{
    // While idle, serve checks the flag at least every 50 ms. A client being served keeps
    // serveOne, and so join, waiting until that client closes or breaks the protocol.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

// Binds a socket to port 0, notes the port given and closes the socket, so nothing listens there
// afterwards; another process may still take it before it is used.
int FakePostgresServer::unusedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    ::close(probe);
    return ntohs(address.sin_port);
}

QString FakePostgresServer::connectionString() const
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=pdv;"
                          "User ID=caixa;Connect Timeout=5")
        .arg(m_port);
}

void FakePostgresServer::serve()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Clients are served one at a time, and a second connection waits in the listen backlog
        // until the first is closed.
        serveOne(client);
        ::close(client);
    }
}

void FakePostgresServer::serveOne(int client)
{
    // Start-up: an optional TLS or GSS request (answered "no"), then the start-up packet.
    for (;;) {
        // Start-up packets have no type byte: a length and a code, then length - 8 more bytes.
        char head[8];
        if (!readExactly(client, head, 8))
            return;
        const uint32_t length = readInt32(head);
        const uint32_t code = readInt32(head + 4);
        // A length outside 8 to 10000 ends the connection, which also bounds the buffer allocated
        // next.
        if (length < 8 || length > 10000)
            return;
        std::vector<char> rest(length - 8);
        if (!rest.empty() && !readExactly(client, rest.data(), rest.size()))
            return;
        if (code == 80877103 || code == 80877104) { // SSLRequest, GSSENCRequest
            // A single 'N' declines, and the client then sends its start-up packet on the same
            // connection.
            if (!sendAll(client, "N"))
                return;
            continue;
        }
        // Any other code is taken as the start-up packet, whose contents are not looked at.
        break;
    }
    std::string login = message('R', std::string(4, '\0')); // AuthenticationOk
    login += parameterStatus("server_version", "15.0");
    login += parameterStatus("server_encoding", "UTF8");
    login += parameterStatus("client_encoding", "UTF8");
    login += parameterStatus("DateStyle", "ISO, MDY");
    login += parameterStatus("integer_datetimes", "on");
    login += parameterStatus("standard_conforming_strings", "on");
    // BackendKeyData carries two 32-bit fields, filled here with 4242 and 1.
    std::string key;
    putInt32(key, 4242);
    putInt32(key, 1);
    login += message('K', key);
    // 'Z' with "I" tells the client the server is idle and ready for a query.
    login += message('Z', "I");
    if (!sendAll(client, login))
        return;
    // Queries: the first ones succeed with nothing to say, the next one finds the door closed.
    int answered = 0;
    for (;;) {
        char type = 0;
        char lengthBytes[4];
        if (!readExactly(client, &type, 1) || !readExactly(client, lengthBytes, 4))
            return;
        // After start-up, every client message is a type byte and then a length that counts
        // itself.
        const uint32_t length = readInt32(lengthBytes);
        if (length < 4 || length > 1000000)
            return;
        std::vector<char> body(length - 4);
        if (!body.empty() && !readExactly(client, body.data(), body.size()))
            return;
        if (type == 'X') // Terminate
            return;
        if (type != 'Q' && type != 'S') // extended protocol: wait for its Sync
            continue;
        // With setUpQueries 2, the first two Q or S messages are answered and the third returns,
        // so the connection closes with no reply.
        if (answered >= m_setUpQueries)
            return;
        ++answered;
        ++m_answered;
        // Each answer is a CommandComplete tagged SET followed by ReadyForQuery.
        if (!sendAll(client, message('C', std::string("SET") + '\0') + message('Z', "I")))
            return;
    }
}

} // namespace dc::test
