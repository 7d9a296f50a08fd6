/*
 * Keeps statements sent on one libpq connection in pipeline mode and hands each answer back by
 * ticket. send enters pipeline mode if it is off, sends the text with its values, queues the
 * ticket in m_due, and with ownUnit also queues a synchronisation point at once. collect adds a
 * synchronisation point when the last run has none, then reads results in m_due order through
 * readNext until the wanted ticket has an answer. Answers read on the way for other tickets wait
 * in m_answers until collected or forgotten, and pipeline mode is left whenever nothing stays due.
 */
#include "PostgresPipeline.h"

#include <QVarLengthArray>

namespace dc {

namespace {

// The SQLSTATE field can be missing, and then the error carries an empty code.
QSqlError errorOf(const PGresult* result)
{
    const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return QSqlError(QStringLiteral("Unable to execute statement"),
                     QString::fromUtf8(PQresultErrorMessage(result)), QSqlError::StatementError,
                     code ? QString::fromLatin1(code) : QString());
}

} // namespace

void PostgresPipeline::setConnection(PGconn* connection)
{
    // Drops all queued tickets and answers without reading them. m_lastTicket keeps counting, so a
    // ticket from the old connection finds nothing due and collect returns its "no answer is due"
    // error.
    m_connection = connection;
    m_due.clear();
    m_answers.clear();
    m_syncAfterLast = true;
    m_unitFailure = QSqlError();
}

QSqlError PostgresPipeline::connectionError(QSqlError::ErrorType type) const
{
    return QSqlError(QStringLiteral("Unable to execute statement"),
                     m_connection ? QString::fromUtf8(PQerrorMessage(m_connection))
                                  : QStringLiteral("no connection to the server"),
                     type);
}

quint64 PostgresPipeline::send(const QByteArray& text, const QList<QByteArray>& values,
                               bool ownUnit)
{
    // Both checks come before anything is queued, so a throw leaves m_due as it was.
    if (!m_connection || PQstatus(m_connection) != CONNECTION_OK)
        throw connectionError(QSqlError::ConnectionError);
    if (PQpipelineStatus(m_connection) == PQ_PIPELINE_OFF && !PQenterPipelineMode(m_connection))
        throw connectionError(QSqlError::StatementError);
    QVarLengthArray<const char*, 16> pointers;
    QVarLengthArray<int, 16> lengths;
    for (const QByteArray& value : values) {
        // A null QByteArray is sent as a null pointer, which binds SQL NULL. An empty but non-null
        // one binds an empty string.
        pointers.append(value.isNull() ? nullptr : value.constData());
        lengths.append(static_cast<int>(value.size()));
    }
    // With no type array the server infers each parameter's type from the statement. Every value
    // and the result go as text (formats null, result format 0).
    if (!PQsendQueryParams(m_connection, text.constData(), static_cast<int>(values.size()), nullptr,
                           pointers.data(), lengths.data(), nullptr, 0))
        throw connectionError(QSqlError::StatementError);
    // Pre-increment makes the first ticket 1, so no ticket ever equals Sync (0).
    const quint64 ticket = ++m_lastTicket;
    m_due.push_back(ticket);
    m_syncAfterLast = false;
    // Syncing here closes a unit of one statement. A failure then cannot make later runs be
    // skipped.
    if (ownUnit) {
        if (!PQpipelineSync(m_connection))
            throw connectionError(QSqlError::ConnectionError);
        m_due.push_back(Sync);
        m_syncAfterLast = true;
    }
    return ticket;
}

PostgresPipeline::Answer PostgresPipeline::collect(quint64 ticket)
{
    // Loops until the ticket's answer is stored. Each pass reads exactly one due entry, so other
    // tickets read earlier are stored along the way.
    while (m_answers.find(ticket) == m_answers.end()) {
        if (m_due.empty())
            return {nullptr, QSqlError(QStringLiteral("Unable to execute statement"),
                                       QStringLiteral("no answer is due for this statement"),
                                       QSqlError::StatementError)};
        // Example: send(a), send(b) with ownUnit false leave m_due as [a, b] with no sync.
        // collect(b) appends Sync, reads a and then b, and leaves [Sync].
        if (!m_syncAfterLast) {
            // The answers come once the server is told to answer what it has.
            if (!PQpipelineSync(m_connection)) {
                // This stores a connection error for every due ticket, including this one when it
                // was due. After continue, the loop condition finds it; if it was not due, m_due
                // is empty and the "no answer is due" error is returned.
                failEverythingDue(connectionError(QSqlError::ConnectionError));
                continue;
            }
            m_due.push_back(Sync);
            m_syncAfterLast = true;
        }
        readNext();
    }
    // A synchronisation point right behind: its note is already on its way.
    while (!m_due.empty() && m_due.front() == Sync)
        readNext();
    // at() cannot throw here, because the first loop only ends once the ticket is present.
    Answer answer = std::move(m_answers.at(ticket));
    m_answers.erase(ticket);
    leaveIfIdle();
    return answer;
}

void PostgresPipeline::forget(quint64 ticket)
{
    m_answers.erase(ticket);
}

void PostgresPipeline::readNext()
{
    // Precondition: m_due is not empty. Every caller checks this first.
    const quint64 ticket = m_due.front();
    m_due.pop_front();
    PGresult* result = PQgetResult(m_connection);
    // No result means nothing more will arrive. Every due entry fails, and this ticket gets the
    // same error, since it was already popped.
    if (!result) {
        failEverythingDue(connectionError(QSqlError::ConnectionError));
        if (ticket != Sync)
            m_answers[ticket] = {nullptr, connectionError(QSqlError::ConnectionError)};
        return;
    }
    // A sync note ends a unit, so the next unit's aborted runs do not inherit this unit's failure.
    // It is read alone, without the null drain below.
    if (ticket == Sync) {
        PQclear(result);
        m_unitFailure = QSqlError();
        return;
    }
    Answer answer;
    switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        // Ownership of the result passes to the shared pointer, which calls PQclear when the last
        // copy goes.
        answer.result = PostgresResult(result, PQclear);
        break;
    case PGRES_PIPELINE_ABORTED:
        // A run skipped after an earlier failure reports that failure. The generic text is used
        // only when the failure was not recorded, for example after setConnection.
        answer.error = m_unitFailure.isValid()
                           ? m_unitFailure
                           : QSqlError(QStringLiteral("Unable to execute statement"),
                                       QStringLiteral("the statement before this one failed"),
                                       QSqlError::StatementError);
        PQclear(result);
        break;
    default:
        answer.error = errorOf(result);
        // Only the first failure of a unit is kept. A second failure in the same unit does not
        // replace it.
        if (!m_unitFailure.isValid())
            m_unitFailure = answer.error;
        PQclear(result);
        break;
    }
    // Each run's answers end with a null.
    while (PGresult* extra = PQgetResult(m_connection))
        PQclear(extra);
    m_answers[ticket] = std::move(answer);
}

void PostgresPipeline::failEverythingDue(const QSqlError& error)
{
    // Sync entries get no answer. Every ticket still due gets a copy of the same error.
    for (const quint64 ticket : m_due)
        if (ticket != Sync)
            m_answers[ticket] = {nullptr, error};
    m_due.clear();
    m_syncAfterLast = true;
    m_unitFailure = QSqlError();
}

void PostgresPipeline::leaveIfIdle()
{
    // Runs only when nothing is due, since libpq refuses to leave pipeline mode while results are
    // pending.
    if (m_due.empty() && m_connection && PQpipelineStatus(m_connection) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(m_connection);
}

void PostgresPipeline::settle()
{
    if (!m_connection)
        return;
    // A sync is added only when runs sent since the last one would otherwise never be answered. If
    // the sync cannot be sent, every due run fails at once.
    if (!m_due.empty() && !m_syncAfterLast) {
        if (PQpipelineSync(m_connection)) {
            m_due.push_back(Sync);
            m_syncAfterLast = true;
        } else {
            failEverythingDue(connectionError(QSqlError::ConnectionError));
        }
    }
    while (!m_due.empty())
        readNext();
    leaveIfIdle();
}

} // namespace dc
