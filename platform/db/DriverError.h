#pragma once

#include <QSqlError>
#include <QString>

namespace dc {

// The message callers show: the server's own text when there is one, else Qt's.
inline QString driverErrorText(const QSqlError& error)
{
    const QString server = error.databaseText().trimmed();
    if (!server.isEmpty())
        return server;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

} // namespace dc
