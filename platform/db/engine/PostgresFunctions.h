#pragma once

#include <QString>
#include <QStringList>

namespace dc {

class DatabaseEngine;

// The SQL Server functions the statement texts call, defined on PostgreSQL so the texts run
// there unchanged: ISNULL(x, y), ROUND(x, d, f) (f <> 0 cuts the decimal value, as the SQLite
// function and Trunc2 do), ROUND(x, d) on floats, CHARINDEX(needle, haystack[, start]).
// Each carries the comment PostgresFunctionsMark, so a connection can tell whether this
// version is installed. Their one text is engine/postgresql-functions.sql, compiled in.
inline constexpr auto PostgresFunctionsMark = "dividirconta 1";

// The definitions as one script: CREATE OR REPLACE FUNCTION and COMMENT statements, each ending
// with ';' at the end of a line, after comment lines.
QString postgresFunctionsScript();

// Makes sure the connection's current schema holds this version of the functions: one query
// when they are there; otherwise they are created in a transaction of their own, under an
// advisory lock so terminals connecting at the same time do not race on the catalogue.
// Throws DatabaseError (in Portuguese, with the server's text) when they are missing and
// cannot be created, e.g. for want of the CREATE privilege.
void ensurePostgresFunctions(DatabaseEngine& engine);

} // namespace dc
