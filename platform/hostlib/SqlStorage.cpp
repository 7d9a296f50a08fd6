/*
 * Chooses which of the four stored statement texts fits the server behind a connection, and loads
 * it into a statement.
 */
#include "platform/hostlib/SqlStorage.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

namespace dc {

bool TADOSqlStorage::isOracleProvider(const QString& provider)
{
    return provider.contains(QLatin1String("ORA"), Qt::CaseInsensitive);
}

void TADOSqlStorage::applyTo(Statement& query, const Connection& connection,
                             bool insertCommand) const
{
    const bool oracle = isOracleProvider(connection.provider());
    const QStringList& lines = oracle ? (insertCommand ? InsertCmdORA : SQLORACLE)
                                      : (insertCommand ? InsertCmdMSSQL : SQLMSSQL);
    // The lines are joined before trimming, so a text made only of blank lines also counts as
    // empty and leaves the statement's current lines in place.
    if (lines.join(QString()).trimmed().isEmpty())
        return;
    query.setLines(lines);
}

} // namespace dc
