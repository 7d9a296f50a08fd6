#include "PostgresFunctions.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "DriverError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dc {

namespace {

// ROUND(x, d, f) cuts as Trunc2 and the SQLite function do: x * 10^d snapped to 15 significant
// digits (the float-to-numeric cast prints "%.15g"), cut or rounded half away from zero, then
// divided by 10^d in double precision. Values whose scaled form would leave the double range
// come back unchanged. The bodies are single expressions, so the planner inlines them into the
// statement (a call of a function it cannot inline costs a plan of the body per statement);
// that is why ROUND spells its null test out instead of being STRICT. No ';' inside a body:
// scripts are split at line ends.
const char* const Script = R"sql(CREATE OR REPLACE FUNCTION isnull(anycompatible, anycompatible)
    RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT COALESCE($1, $2)';
COMMENT ON FUNCTION isnull(anycompatible, anycompatible) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(double precision, integer, integer)
    RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$
SELECT CASE
    WHEN $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN NULL
    WHEN $1 IN ('Infinity', '-Infinity', 'NaN') THEN $1
    WHEN $2 >= 0 THEN
        CASE WHEN abs($1) > '1.7976931348623157e308'::double precision / 10::double precision ^ least($2, 308) THEN $1
             WHEN $3 <> 0 THEN trunc(($1 * 10::double precision ^ least($2, 308))::numeric)::double precision / 10::double precision ^ least($2, 308)
             ELSE round(($1 * 10::double precision ^ least($2, 308))::numeric)::double precision / 10::double precision ^ least($2, 308)
        END
    WHEN abs($1) < 1e-290 THEN 0
    WHEN $3 <> 0 THEN trunc(($1 / 10::double precision ^ least(-$2, 308))::numeric)::double precision * 10::double precision ^ least(-$2, 308)
    ELSE round(($1 / 10::double precision ^ least(-$2, 308))::numeric)::double precision * 10::double precision ^ least(-$2, 308)
END
$$;
COMMENT ON FUNCTION round(double precision, integer, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(numeric, integer, integer)
    RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT CASE WHEN $3 IS NULL THEN NULL WHEN $3 <> 0 THEN trunc($1, $2) ELSE round($1, $2) END';
COMMENT ON FUNCTION round(numeric, integer, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(double precision, integer)
    RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT round($1, $2, 0)';
COMMENT ON FUNCTION round(double precision, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION charindex(text, text, integer DEFAULT 1)
    RETURNS integer
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$
SELECT CASE
    WHEN $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN NULL
    WHEN $1 = '' THEN 0
    WHEN $3 <= 1 THEN strpos($2, $1)
    WHEN strpos(substr($2, $3), $1) = 0 THEN 0
    ELSE strpos(substr($2, $3), $1) + $3 - 1
END
$$;
COMMENT ON FUNCTION charindex(text, text, integer) IS 'dividirconta 1';
)sql";

constexpr int FunctionCount = 5;

// Any fixed number; only this module takes it, and only while it creates the functions.
constexpr qint64 CreatingFunctionsLock = 4631107712;

int installedFunctions(Connection& connection)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM pg_proc"
                                   " WHERE pronamespace = current_schema()::regnamespace"
                                   "   AND obj_description(oid, 'pg_proc') = '%1'")
                        .arg(QLatin1String(PostgresFunctionsMark))) ||
        !query.next())
        throw DatabaseError(driverErrorText(query.lastError()));
    return query.value(0).toInt();
}

// The script's statements: each ends with ';' at the end of a line.
QStringList scriptStatements()
{
    QStringList statements;
    QString current;
    for (const QString& line : postgresFunctionsScript().split(QLatin1Char('\n'))) {
        if (current.isEmpty() && line.trimmed().isEmpty())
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
    return QString::fromUtf8(Script);
}

void ensurePostgresFunctions(Connection& connection)
{
    if (installedFunctions(connection) == FunctionCount)
        return;
    try {
        connection.beginTransaction();
        connection.execDirect(
            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(CreatingFunctionsLock));
        // Another terminal may have created them while this one waited for the lock.
        if (installedFunctions(connection) != FunctionCount) {
            for (const QString& statement : scriptStatements())
                connection.execDirect(statement);
        }
        connection.commit();
    } catch (const DatabaseError& error) {
        if (connection.inTransaction()) {
            try {
                connection.rollback();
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
