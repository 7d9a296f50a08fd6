#pragma once

#include <QStringList>

namespace dc {

class Connection;
class Statement;

// The per-server texts of one statement, as the host keeps them.
class TADOSqlStorage
{
public:
    QStringList SQLORACLE;
    QStringList SQLMSSQL;
    QStringList InsertCmdORA;
    QStringList InsertCmdMSSQL;

    // Puts the connected server's text into `query` (the insert texts when insertCommand).
    // A provider whose name holds "ORA" in any case ("OraOLEDB.Oracle", "MSDAORA") takes the
    // Oracle text; every other one takes the SQL Server text, which the database layer rewrites
    // for SQLite. When the chosen text is empty the statement keeps the text it has.
    void applyTo(Statement& query, const Connection& connection, bool insertCommand = false) const;

    static bool isOracleProvider(const QString& provider);
};

} // namespace dc
