/*
 * Splits a SQL script into statements line by line, then runs them in order on one connection
 * inside one transaction, committed only after the last statement.
 */
#include "db/SqlScript.h"

#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

namespace dc {

QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Only a whole line counts as a comment; text before "--" keeps the line.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (!current.isEmpty())
            current += QLatin1Char('\n');
        current += rawLine;
        // A statement ends only where a line ends with ';', so "SELECT 1; SELECT 2;" on one line
        // stays one statement.
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    // Text left without a closing ';' still becomes the last statement.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void runSqlScript(Connection& connection, const QString& script)
{
    TransactionGuard transaction(connection);
    const QStringList statements = splitSqlScript(script);
    for (const QString& statement : statements)
        connection.execDirect(statement);
    transaction.commit();
}

} // namespace dc
