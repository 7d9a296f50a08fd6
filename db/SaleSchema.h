#pragma once

#include "platform/db/SqlDialect.h"

#include <QString>
#include <QStringList>

namespace dc {

class Connection;

// The seven sale tables, in alphabetical order.
extern const QStringList SaleTables;

// The compiled-in schema script of a dialect, e.g. "postgresql/schema.sql".
QString saleSchemaScriptName(SqlDialect dialect);

// The statement that drops a table when it exists, in the dialect's form.
QString dropTableText(SqlDialect dialect, const QString& table);

// Creates the seven sale tables (and their indexes) in the connection's dialect. Tables that
// exist already are left alone on SQLite and PostgreSQL. (The functions the statements call on
// PostgreSQL are the engine's: it creates them when it connects.)
void createSaleSchema(Connection& connection);

// The sale tables the connected database holds, upper case, sorted.
QStringList existingSaleTables(Connection& connection);

// Adds the demo restaurant's rows (see db/demo.sql).
void loadDemoData(Connection& connection);

// Creates a new SQLite demo database at path. Refuses (throws DatabaseError) to replace an
// existing file unless force is set.
void createDemoDatabase(const QString& path, bool force);

// Fills the database a connection string names (any engine) with the sale tables and the demo
// rows. Refuses one that already holds sale tables unless force is set; then the sale tables
// and the numbering table PIMPROXCODIGO are dropped first.
void fillDemoDatabase(const QString& connectionString, bool force);

// The text of one of the compiled-in scripts, e.g. "sqlite/schema.sql".
QString bundledScript(const QString& name);

} // namespace dc
