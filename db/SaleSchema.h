#pragma once

#include <QString>

namespace dc {

class Connection;

// Creates the seven sale tables (and their indexes) in the connection's dialect.
// Tables that exist already are left alone on SQLite.
void createSaleSchema(Connection& connection);

// Adds the demo restaurant's rows (see db/demo.sql).
void loadDemoData(Connection& connection);

// Creates a new SQLite demo database at path. Refuses (throws DatabaseError) to replace an
// existing file unless force is set.
void createDemoDatabase(const QString& path, bool force);

// The text of one of the compiled-in scripts, e.g. "sqlite/schema.sql".
QString bundledScript(const QString& name);

} // namespace dc
