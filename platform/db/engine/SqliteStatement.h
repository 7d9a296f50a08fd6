#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dc {

// The text Qt's SQLite driver prepares for a positional one: every "?" outside quotes and
// brackets becomes ":0", ":1", ... in order (the driver does not skip comments either).
QString sqliteDriverText(const QString& positional);

// One statement prepared straight on the handle under Qt's SQLite driver. It does what the
// driver does with a prepared query (the same prepared text, the same binding and reading of
// values, the same error texts) without the driver's work per call: its bookkeeping of named
// slots, UTF-16 copies of every text both ways, a row cache. Failures throw DatabaseError with
// SQLite's own message, the text the driver reports.
class SqliteStatement
{
public:
    // Prepares a text with "?" placeholders.
    SqliteStatement(sqlite3* handle, const QString& positional);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int parameterCount() const { return m_parameterCount; }

    // One run: bind every placeholder (0-based position), then step while step() finds a row,
    // then reset(). A failing bind or step resets the statement before it throws.
    void bind(int position, const QVariant& value);
    bool step();
    // Ends the run: releases the read cursor, keeps the preparation.
    void reset();

    // Rows the last run changed on the connection.
    int changes() const;
    int columnCount() const;
    // Column names of the result, with double quotes removed as the driver removes them.
    QStringList columnNames() const;
    // The current row, each column read as the driver reads it.
    QVariantList row() const;

private:
    void bindText(int position, const QString& text);
    [[noreturn]] void failBind();

    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
    int m_parameterCount = 0;
    // The bytes bound at each position (SQLite reads them in place), alive until the position
    // binds again.
    std::vector<QByteArray> m_buffers;
    // Column names as read at the preparation SQLite counts in m_namesPreparation.
    mutable QStringList m_columnNames;
    mutable int m_namesPreparation = -1;
};

} // namespace dc
