/*
 * Implements Connection. Settings are only stored until open() parses the connection string, picks
 * the effective provider and has openEngine build the engine. Later calls go through requireOpen,
 * which throws DatabaseError while closed, and most go through masked, which removes the opened
 * password from what they throw. Registered statements lose their queries on every open and close
 * and are detached when the connection dies. Each successful open bumps the generation, and
 * afterConnect runs with m_inAfterConnect set.
 */
#include "Connection.h"

#include "ConnectionString.h"
#include "DatabaseError.h"
#include "Statement.h"
#include "engine/DatabaseEngine.h"

#include <QScopeGuard>

#include <atomic>

namespace dc {

namespace {

// Shared by every Connection in this copy of the code; atomic so two threads never draw the same
// number.
std::atomic<quint64> connectionCounter{0};

} // namespace

// Example: the third connection named "sale" becomes "sale#3@" followed by the counter's address
// in hex; an empty name uses "dc.connection".
Connection::Connection(const QString& name)
    // Qt Sql names connections process-wide, and a host that links this layer may load the
    // package, which carries its own copy: the counter's address tells the copies apart.
    : m_name(QStringLiteral("%1#%2@%3")
                 .arg(name.isEmpty() ? QStringLiteral("dc.connection") : name)
                 .arg(++connectionCounter)
                 .arg(reinterpret_cast<quintptr>(&connectionCounter), 0, 16)),
      m_provider(QString::fromLatin1(ConnectionString::DefaultProvider))
{}

Connection::~Connection()
{
    // Owned statements are destroyed while the engine still exists, since it is only reset on the
    // last line.
    m_sharedStatements.clear();
    releaseStatements();
    // Statements that outlive the connection are left with a null connection instead of a dangling
    // pointer.
    for (Statement* statement : std::as_const(m_statements))
        statement->m_connection = nullptr;
    m_statements.clear();
    m_engine.reset();
}

void Connection::setProvider(const QString& provider)
{
    m_provider = provider;
}

QString Connection::provider() const
{
    try {
        QString named = ConnectionString::parse(m_connectionString).provider();
        if (!named.isEmpty())
            return named;
    } catch (const DatabaseError&) {
        // A malformed string is reported by open(); here the default provider stands.
    }
    return m_provider;
}

void Connection::setConnectionString(const QString& text)
{
    m_connectionString = text;
}

QString Connection::connectionString() const
{
    return m_connectionString;
}

template <typename Call> void Connection::masked(Call call) const
{
    try {
        call();
    } catch (const DatabaseError& error) {
        throw DatabaseError(maskPasswords(error.text(), {m_openedPassword}));
    }
}

void Connection::open()
{
    if (isOpen())
        return;
    if (beforeConnect)
        beforeConnect(*this);
    // Parsed after beforeConnect, so a string the hook changed is the one used; a malformed string
    // throws here before any state changes.
    const ConnectionString settings = ConnectionString::parse(m_connectionString);
    const QString effective = settings.provider().isEmpty() ? m_provider : settings.provider();
    // Stored before the engine opens, so an error from openEngine already has this password
    // masked.
    m_openedPassword = settings.password();
    // Queries bound to the old engine are released before that engine is destroyed.
    releaseStatements();
    m_engine.reset();
    // If openEngine throws, m_engine stays null, the connection stays closed and the generation is
    // not bumped.
    masked([&] { m_engine = openEngine(effective, settings, m_name); });
    m_dialect = m_engine->dialect();
    ++m_generation;
    if (afterConnect) {
        m_inAfterConnect = true;
        // The guard clears the flag even when the hook throws. The connection then stays open
        // while the exception propagates.
        const auto hookEnded = qScopeGuard([this] { m_inAfterConnect = false; });
        afterConnect(*this);
    }
}

void Connection::close()
{
    releaseStatements();
    if (m_engine)
        m_engine->close(); // an open transaction rolls back with the connection
}

bool Connection::isOpen() const
{
    return m_engine && m_engine->isOpen();
}

SqlDialect Connection::dialect() const
{
    if (isOpen())
        return m_dialect; // what the open connection speaks, whatever the string says now
    try {
        // An unknown provider throws here. The dialect of the last engine opened is used instead,
        // which is MsSql before any open.
        return dialectOfProvider(provider());
    } catch (const DatabaseError&) {
        return m_dialect;
    }
}

QSqlDatabase Connection::database() const
{
    return m_engine ? m_engine->database() : QSqlDatabase();
}

sqlite3* Connection::sqliteHandle() const
{
    return m_engine ? m_engine->sqliteHandle() : nullptr;
}

bool Connection::inTransaction() const
{
    return m_engine && m_engine->inTransaction();
}

void Connection::beginTransaction()
{
    DatabaseEngine& engine = requireOpen("iniciar uma transação");
    // There is only one transaction level, so a second begin throws instead of nesting.
    if (engine.inTransaction())
        throw DatabaseError(QStringLiteral("Já há uma transação aberta nesta conexão."));
    masked([&] { engine.begin(); });
}

void Connection::commit()
{
    DatabaseEngine& engine = requireOpen("confirmar a transação");
    if (!engine.inTransaction())
        throw DatabaseError(QStringLiteral("Não há transação aberta nesta conexão."));
    masked([&] { engine.commit(); });
}

void Connection::rollback()
{
    DatabaseEngine& engine = requireOpen("desfazer a transação");
    if (!engine.inTransaction())
        throw DatabaseError(QStringLiteral("Não há transação aberta nesta conexão."));
    masked([&] { engine.rollback(); });
}

void Connection::execDirect(const QString& sql)
{
    DatabaseEngine& engine = requireOpen("executar um comando");
    masked([&] { engine.execDirect(sql); });
}

void Connection::applySessionSettings()
{
    DatabaseEngine& engine = requireOpen("aplicar os ajustes da sessão");
    // The engine applied them as it opened, moments before the after-connect hook: asked
    // again from inside the hook they would only be sent to the server a second time.
    if (m_inAfterConnect)
        return;
    masked([&] { engine.applySessionSettings(); });
}

Statement& Connection::sharedStatement(const QString& name, StatementKind kind,
                                       const QStringList& lines, const QList<ParamDef>& params)
{
    // operator[] inserts an empty pointer for a new name. Later calls with the same name return
    // the first statement and ignore their kind, lines and params.
    std::unique_ptr<Statement>& statement = m_sharedStatements[name];
    if (!statement) {
        statement = std::make_unique<Statement>(name, kind, lines, params);
        statement->setConnection(this);
    }
    return *statement;
}

void Connection::releaseStatements()
{
    for (Statement* statement : std::as_const(m_statements))
        statement->releaseQuery();
}

DatabaseEngine& Connection::requireOpen(const char* action) const
{
    // The action text appears in parentheses, for example "(iniciar uma transação)".
    if (!isOpen())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está aberta (%1).")
                                .arg(QLatin1String(action)));
    return *m_engine;
}

void Connection::serializeWriters(const QString& scope)
{
    DatabaseEngine& engine = requireOpen("reservar a filial");
    if (!engine.inTransaction())
        throw DatabaseError(QStringLiteral("Não há transação aberta para reservar a filial"));
    engine.serializeWriters(scope);
}

} // namespace dc
