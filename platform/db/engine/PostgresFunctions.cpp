#include "PostgresFunctions.h"

#include "DatabaseEngine.h"
#include "platform/db/DatabaseError.h"

#include <QFile>

// Resources of a static library are registered only when asked for.
static void registerEngineResources()
{
    Q_INIT_RESOURCE(engine);
}

namespace dc {

namespace {

constexpr int FunctionCount = 5;

// Any fixed number; only this module takes it, and only while it creates the functions.
constexpr qint64 CreatingFunctionsLock = 4631107712;

int installedFunctions(DatabaseEngine& engine)
{
    const std::unique_ptr<PreparedStatement> count =
        engine.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_proc"
                                      " WHERE pronamespace = current_schema()::regnamespace"
                                      "   AND obj_description(oid, 'pg_proc') = '%1'")
                           .arg(QLatin1String(PostgresFunctionsMark)),
                       {});
    count->send();
    QStringList columns;
    QList<QVariantList> rows;
    count->collectRows(columns, rows);
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

// The script's statements: each ends with ';' at the end of a line; comment lines between them
// are left out.
QStringList scriptStatements()
{
    QStringList statements;
    QString current;
    for (const QString& line : postgresFunctionsScript().split(QLatin1Char('\n'))) {
        if (current.isEmpty() &&
            (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << current.trimmed().chopped(1);
            current.clear();
        }
    }
    return statements;
}

} // namespace

QString postgresFunctionsScript()
{
    registerEngineResources();
    QFile file(QStringLiteral(":/dc/engine/postgresql-functions.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("O texto das funções do PostgreSQL não foi encontrado."));
    return QString::fromUtf8(file.readAll());
}

void ensurePostgresFunctions(DatabaseEngine& engine)
{
    // A failure to read is the connection's own failure, told as such.
    if (installedFunctions(engine) == FunctionCount)
        return;
    try {
        engine.begin();
        engine.execDirect(
            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(CreatingFunctionsLock));
        // Another terminal may have created them while this one waited for the lock.
        if (installedFunctions(engine) != FunctionCount) {
            for (const QString& statement : scriptStatements())
                engine.execDirect(statement);
        }
        engine.commit();
    } catch (const DatabaseError& error) {
        if (engine.inTransaction()) {
            try {
                engine.rollback();
            } catch (const DatabaseError&) {
                // The connection is closed next; the first error is the one worth reporting.
            }
        }
        throw DatabaseError(
            QStringLiteral("As funções de que o módulo precisa não existem neste banco "
                           "PostgreSQL e não puderam ser criadas: %1")
                .arg(error.text()));
    }
}

} // namespace dc
