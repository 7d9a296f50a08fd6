#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlError>

#include <deque>
#include <libpq-fe.h>
#include <map>
#include <memory>

namespace dc {

using PostgresResult = std::shared_ptr<PGresult>;

// The statements sent on one libpq connection whose answers are not read yet. A run goes out at
// once (unnamed, parsed with its execution: no round trip of its own to prepare) and its answer
// is read when asked for, so runs sent one after another travel together and cost one wait.
// Inside a transaction the runs sent before an answer is asked for share one synchronisation
// point: when one fails the server skips the rest, and each of them answers with the first
// failure, not with the server's "aborted" notes. Outside a transaction every run is its own
// unit, as it would be alone.
class PostgresPipeline
{
public:
    PostgresPipeline() = default;
    PostgresPipeline(const PostgresPipeline&) = delete;
    PostgresPipeline& operator=(const PostgresPipeline&) = delete;

    void setConnection(PGconn* connection);

    // Sends one run; its ticket. A null value in `values` (QByteArray()) binds null. Throws the
    // driver's error when the run cannot be sent.
    quint64 send(const QByteArray& text, const QList<QByteArray>& values, bool ownUnit);
    // The answer of one sent run, read once. A failed run gives its error; a run the server
    // skipped gives the failure that made it skip.
    struct Answer
    {
        PostgresResult result;
        QSqlError error;
    };
    Answer collect(quint64 ticket);
    // Drops an answer that will not be asked for.
    void forget(quint64 ticket);
    // Reads every answer still due and leaves pipeline mode, so that the connection takes the
    // Qt driver's ordinary calls again.
    void settle();
    bool idle() const { return m_due.empty(); }

private:
    void readNext();
    void failEverythingDue(const QSqlError& error);
    void leaveIfIdle();
    QSqlError connectionError(QSqlError::ErrorType type) const;

    static constexpr quint64 Sync = 0;
    PGconn* m_connection = nullptr;
    quint64 m_lastTicket = 0;
    // Tickets in the order their answers come back; Sync marks a synchronisation point.
    std::deque<quint64> m_due;
    bool m_syncAfterLast = true; // no run sent since the last synchronisation point
    std::map<quint64, Answer> m_answers;
    QSqlError m_unitFailure; // the first failure since the last synchronisation point
};

} // namespace dc
