#pragma once

#include <QRegularExpression>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace dc {

// What the operator reads when another terminal held the rows too long or the server had to
// pick one of two terminals: the operation was rolled back and may simply be repeated.
inline QString lockConflictText(const QString& nativeCode)
{
    // PostgreSQL's lock_not_available (lock_timeout); SQLite's BUSY, LOCKED and the extended
    // BUSY codes.
    static const QStringList waitedTooLong = {QStringLiteral("55P03"), QStringLiteral("5"),
                                              QStringLiteral("6"),     QStringLiteral("261"),
                                              QStringLiteral("517"),   QStringLiteral("773")};
    if (waitedTooLong.contains(nativeCode))
        return QStringLiteral("O banco de dados está em uso por outro terminal e o tempo de "
                              "espera se esgotou; a operação foi cancelada. Tente novamente.");
    if (nativeCode == QLatin1String("40P01") || nativeCode == QLatin1String("40001"))
        return QStringLiteral("Outro terminal alterou os mesmos registros ao mesmo tempo; a "
                              "operação foi cancelada. Tente novamente.");
    return QString();
}

// The message callers show: the server's own text when there is one, else Qt's. A lock wait
// that ran out, a deadlock or a serialization failure reads as lockConflictText.
inline QString driverErrorText(const QSqlError& error)
{
    if (const QString conflict = lockConflictText(error.nativeErrorCode()); !conflict.isEmpty())
        return conflict;
    QString server = error.databaseText().trimmed();
    // PostgreSQL: "ERROR:  message\nLINE 1: ...\n(42P01)": the message is the first line.
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    if (const QRegularExpressionMatch match = severity.match(server); match.hasMatch())
        server = server.mid(match.capturedLength()).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!server.isEmpty())
        return server;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

} // namespace dc
