#pragma once

#include <QRegularExpression>
#include <QSqlError>
#include <QString>

namespace dc {

// What the server or its client library said, without Qt's own wording: PostgreSQL's
// "ERROR:  message\nLINE 1: ...\n(42P01)" gives its first line's message, ODBC's
// "[FreeTDS][SQL Server]message" stays as it is. Empty when only Qt said something.
inline QString serverTextOf(const QSqlError& error)
{
    QString server = error.databaseText().trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    if (const QRegularExpressionMatch match = severity.match(server); match.hasMatch())
        server = server.mid(match.capturedLength()).section(QLatin1Char('\n'), 0, 0).trimmed();
    return server;
}

// The server's text, else Qt's: what Qt's SQLite driver reports, which the direct SQLite path
// reproduces.
inline QString driverErrorText(const QSqlError& error)
{
    const QString server = serverTextOf(error);
    if (!server.isEmpty())
        return server;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

} // namespace dc
