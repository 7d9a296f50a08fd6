#pragma once

#include "ParamType.h"
#include "SqlDialect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace dc {

class Connection;
class PreparedStatement;

enum class StatementKind
{
    Query,
    Command
};

struct ParamDef
{
    QString name;
    ParamType type = ParamType::Text;
};

// A named, parameterised statement written in the SQL Server dialect, prepared once per
// connection (again only after the connection reopens). Parameters are bound by name; a
// name that occurs several times takes its value at every place. A parameter that was
// never set is null. A query buffers all its rows when opened and releases the database
// cursor at once, so an open query holds no lock; it stays "open" until close().
class Statement
{
public:
    Statement(QString name, StatementKind kind, QStringList lines, QList<ParamDef> params);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& name() const { return m_name; }
    StatementKind kind() const { return m_kind; }
    const QStringList& lines() const { return m_lines; }
    const QList<ParamDef>& params() const { return m_params; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    QString textFor(SqlDialect dialect) const;
    // The text with each named parameter replaced by "?", in order: what an engine prepares.
    const QString& positionalText() const { return m_positionalText; }
    // Replaces the text (per-server texts of an SQL storage); the next execution prepares again.
    void setLines(const QStringList& lines);

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    // Sets a parameter by its exact name (no colon). Throws DatabaseError for a name the
    // text does not hold. The value is converted to the parameter's declared type;
    // a null QVariant binds null.
    void setParam(const QString& name, const QVariant& value);
    void clearParams();

    // Runs a command (or a query whose rows nobody reads). Throws DatabaseError.
    void execute();

    // Sends a command without waiting for its answer where the engine can (PostgreSQL), so
    // commands that need no answer travel together; finishSent() reads the oldest answer not
    // read yet, and a failure throws there. Elsewhere send() is execute() and finishSent() does
    // nothing. Every send() is finished before the transaction ends.
    void send();
    void finishSent();
    // Reads the answers of every send() not finished, ignoring their failures: the caller gave
    // up on them (another failure came first).
    void discardSent();

    // Query cursor over the buffered rows.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool eof() const;
    void first();
    void next();
    // Column of the current row by name: null reads as "" and 0.
    QString fieldAsString(const QString& column) const;
    double fieldAsFloat(const QString& column) const;
    QVariant fieldValue(const QString& column) const;
    // All buffered rows and their column names, for packing into a data packet.
    const QStringList& columnNames() const { return m_columns; }
    const QList<QVariantList>& rows() const { return m_rows; }

    // Rows the last execute() changed (-1 when the driver cannot tell).
    int rowsAffected() const { return m_rowsAffected; }

private:
    friend class Connection;

    void parse();
    void releaseQuery(); // the connection closes: the prepared query must go first
    void requireConnection() const;
    QVariant convert(const QString& name, const QVariant& value) const;
    ParamType typeOf(const QString& name) const;
    void prepare();
    void run();
    int slotOf(const QString& name) const;
    int columnIndex(const QString& column) const;

    QString m_name;
    StatementKind m_kind;
    QStringList m_lines;
    QList<ParamDef> m_params;
    Connection* m_connection = nullptr;

    // Positional form of the text: the parameter name at each "?" in order, and the slot of
    // that name's value (one slot per distinct name; an unset slot is an invalid variant).
    QStringList m_placeholderNames;
    QList<int> m_placeholderSlots;
    QStringList m_slotNames;
    QList<QVariant> m_slotValues;
    QList<ParamType> m_placeholderTypes;
    QByteArray m_observedName; // the name as the statement observer takes it
    // The prepared form, on the connection's engine.
    std::unique_ptr<PreparedStatement> m_prepared;
    quint64 m_preparedGeneration = 0;
    QString m_positionalText;
    int m_rowsAffected = -1;
    int m_unfinished = 0; // sent, answer not read

    bool m_open = false;
    int m_cursor = 0;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace dc
