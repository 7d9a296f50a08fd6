#pragma once

#include <QString>
#include <QStringList>

namespace dc {

class Connection;

// Splits a script into statements: a statement ends with ';' at the end of a line;
// lines starting with "--" are comments.
QStringList splitSqlScript(const QString& script);

// Runs every statement of a script on the connection, inside one transaction.
void runSqlScript(Connection& connection, const QString& script);

} // namespace dc
