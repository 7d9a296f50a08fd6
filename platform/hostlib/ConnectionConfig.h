#pragma once

#include <QString>

namespace dc {

class Connection;

// Name of the file, beside the program, that can hold connection strings.
inline constexpr auto ConnectionFileName = "dividirconta.conexao";

// The key code of the connection the running program uses: "212" for the programs KLT.EXE
// and WEM.EXE (file name only, any folder, any letter case, '/' or '\' separators), else "".
QString connectionKeyForProgram(const QString& programFilePath);

// The connection string for a key code ("212" or ""), from connectionStringHook (HostHooks.h).
QString _GetStringConexPim(const QString& code); // NOLINT(bugprone-reserved-identifier)

// The hook's fallback: the connection string for a key code, from the first place that has one:
//  1. the environment variable DIVIDIRCONTA_CONEXAO_<code>, or DIVIDIRCONTA_CONEXAO for the
//     empty code (an empty variable counts as unset);
//  2. the file dividirconta.conexao beside the program, UTF-8, one "<code>=<connection string>"
//     a line, the empty code written "default=" (any case); blank lines and lines starting
//     with '#' are skipped, the first line for the code wins, an empty value counts as none;
//  3. the embedded database "Provider=SQLite;Data Source=<program folder>/dividirconta.db".
QString connectionStringFromSettings(const QString& code);

// Opens the connection (nothing when already open); opening applies the per-session settings.
// Throws DatabaseError.
void TryConnect(Connection& connection);

// Per-session settings after a connect: the engine's own, which it runs when it opens, so a
// call from the connection's afterConnect sends nothing; a later call sends them again.
// SQL Server: SET DATEFORMAT ymd, SET XACT_ABORT ON (a failed statement rolls the whole
// transaction back) and SET LOCK_TIMEOUT from Busy Timeout. The other engines: nothing beyond
// what open() did.
void SetADODBSession(Connection& connection);

} // namespace dc
