/*
 * Runs statements on a named Qt Sql connection and turns each driver failure into a DatabaseError.
 * The error's text depends on the failure kind and on the moment: opening, inside a transaction or
 * outside one. openDriver registers and opens the connection. prepare wraps a QSqlQuery prepared
 * on engineText's output, and unprepared wraps a text that execDirect runs as it stands. A
 * statement is used as bind, then send, then collectRows or collectChanges; collecting finishes
 * the query so it holds no cursor afterwards.
 */
#include "QtSqlEngine.h"

#include "DriverText.h"
#include "platform/db/DatabaseError.h"

#include <QSqlDriver>
#include <QSqlRecord>

namespace dc {

namespace {

// A statement prepared as a QSqlQuery on the engine's connection.
class QtPreparedStatement final : public PreparedStatement
{
public:
    // The query is prepared at once, so a bad text throws from the constructor. The engine must
    // outlive the statement, which keeps only a reference to it.
    QtPreparedStatement(const QtSqlEngine& engine, const QString& text,
                        const QList<ParamType>& types)
        : m_engine(engine), m_text(text), m_types(types), m_query(engine.database())
    {
        // Forward-only lets rows be read once, without the driver caching them for going back.
        m_query.setForwardOnly(true);
        if (!m_query.prepare(text))
            m_engine.fail(m_query.lastError());
    }

    void bind(int position, const QVariant& value, ParamType type) override
    {
        // An invalid QVariant is replaced with typedNull(type) for that place.
        m_query.bindValue(position, value.isValid() ? value : typedNull(type));
    }

    void send() override
    {
        if (!m_query.exec()) {
            // The error is copied before finish, and the query is released before fail throws.
            const QSqlError error = m_query.lastError();
            m_query.finish();
            m_engine.fail(error);
        }
    }

    void collectRows(QStringList& columns, QList<QVariantList>& rows) override
    {
        // The record is read before stepping, so its column count holds even when there are no
        // rows.
        const QSqlRecord record = m_query.record();
        QStringList names;
        names.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            names << record.fieldName(c);
        QList<QVariantList> read;
        while (m_query.next()) {
            QVariantList row;
            row.reserve(names.size());
            for (int c = 0; c < names.size(); ++c)
                row << m_query.value(c);
            read << std::move(row);
        }
        // A step can fail half-way (a lock, a function error): that is a failed open.
        const QSqlError error = m_query.lastError();
        // Release the read cursor now: an "open" query must hold no lock.
        m_query.finish();
        if (error.isValid())
            m_engine.fail(error);
        // Column names are passed through the engine, which may rename them using the statement
        // text.
        columns = m_engine.columnNames(names, m_text);
        rows = std::move(read);
    }

    int collectChanges() override
    {
        // The count is read before finish releases the query.
        const int changed = m_query.numRowsAffected();
        m_query.finish();
        return changed;
    }

private:
    const QtSqlEngine& m_engine;
    QString m_text;
    QList<ParamType> m_types;
    QSqlQuery m_query;
};

// A text run as it stands at every execution.
class UnpreparedStatement final : public PreparedStatement
{
public:
    UnpreparedStatement(QtSqlEngine& engine, QString text)
        : m_engine(engine), m_text(std::move(text))
    {}

    // Any bind throws, since this text takes no parameters.
    void bind(int position, const QVariant& value, ParamType type) override
    {
        Q_UNUSED(position)
        Q_UNUSED(value)
        Q_UNUSED(type)
        throw DatabaseError(QStringLiteral("Parameter count mismatch"));
    }
    void send() override { m_engine.execDirect(m_text); }
    void collectRows(QStringList& columns, QList<QVariantList>& rows) override
    {
        columns.clear();
        rows.clear();
    }
    // -1 is returned because no count of changed rows is kept for a direct run.
    int collectChanges() override { return -1; }

private:
    QtSqlEngine& m_engine;
    QString m_text;
};

} // namespace

std::unique_ptr<PreparedStatement> QtSqlEngine::unprepared(const QString& text)
{
    return std::make_unique<UnpreparedStatement>(*this, text);
}

QtSqlEngine::QtSqlEngine(QString connectionName) : m_name(std::move(connectionName)) {}

// The inner scope destroys the QSqlDatabase copy before removeDatabase, so no handle to the
// connection is still alive when it is removed.
QtSqlEngine::~QtSqlEngine()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void QtSqlEngine::openDriver(const QString& driver,
                             const std::function<void(QSqlDatabase&)>& configure)
{
    // A connection already registered under this name is replaced.
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    // While m_opening is set, moment() reports Opening for any failure.
    m_opening = true;
    QSqlError error;
    bool available = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        // The QSqlDatabase is invalid when Qt has no such driver. That case throws a message
        // naming the driver, not a server error.
        if (!db.isValid()) {
            available = false;
        } else {
            configure(db);
            if (!db.open()) {
                error = db.lastError();
                db.close();
                // Some drivers fail to open without giving an error. A ConnectionError type makes
                // it valid, so fail still throws.
                if (!error.isValid())
                    error = QSqlError(QString(), QString(), QSqlError::ConnectionError);
            }
        }
    }
    if (!available) {
        QSqlDatabase::removeDatabase(m_name);
        m_opening = false;
        throw DatabaseError(
            QStringLiteral("O driver de banco de dados %1 não está instalado.").arg(driver));
    }
    if (error.isValid()) {
        QSqlDatabase::removeDatabase(m_name);
        fail(error); // m_opening stays: the engine is never used again
    }
    m_opening = false;
}

FailureMoment QtSqlEngine::moment() const
{
    if (m_opening)
        return FailureMoment::Opening;
    return m_inTransaction ? FailureMoment::InsideTransaction : FailureMoment::OutsideTransaction;
}

bool QtSqlEngine::isOpen() const
{
    // contains is checked first, so an unknown name is never looked up.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void QtSqlEngine::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close(); // an open transaction rolls back with the connection
    }
    m_inTransaction = false;
}

QSqlDatabase QtSqlEngine::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void QtSqlEngine::execDirect(const QString& sql)
{
    QSqlError error;
    bool ok = false;
    {
        // The query is destroyed before fail throws.
        QSqlQuery query(database());
        ok = query.exec(sql);
        if (!ok)
            error = query.lastError(); // none when Qt found the connection closed
    }
    if (!ok)
        fail(error);
}

std::unique_ptr<PreparedStatement> QtSqlEngine::prepare(const QString& positionalText,
                                                        const QList<ParamType>& placeholderTypes)
{
    // The positional text is translated by engineText before it is prepared.
    return std::make_unique<QtPreparedStatement>(*this, engineText(positionalText),
                                                 placeholderTypes);
}

void QtSqlEngine::fail(const QSqlError& error) const
{
    // The kind comes from the subclass and the moment from the engine's flags, so the same driver
    // error reads differently when it happens while opening.
    throw DatabaseError(failureText(failureKind(error), moment(), serverTextOf(error)));
}

} // namespace dc
