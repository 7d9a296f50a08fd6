#pragma once

#include "platform/errors/ModuleError.h"
#include "shared/DataPacket.h"
#include "shared/FieldDef.h"
#include "shared/RowFilter.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dc {

// Misuse of a table or a value it cannot take: unknown field, editing outside edit state,
// a packet that does not fit, a filter it cannot read. The text says which table and why.
class TableError : public ModuleError
{
public:
    explicit TableError(const QString& text) : ModuleError(Kind::BadPacket, text) {}
};

class MemoryTable;

// One row as a calculation handler sees it: reads any field, writes calculated fields only.
// Resolve field indexes once (MemoryTable::fieldIndex) and use the int overloads in handlers
// that run for every row.
class CalcRow
{
public:
    int fieldIndex(const QString& name) const; // throws TableError when unknown
    QVariant value(int field) const;
    QVariant value(const QString& field) const { return value(fieldIndex(field)); }
    double asFloat(int field) const; // null -> 0.0
    double asFloat(const QString& field) const { return asFloat(fieldIndex(field)); }
    QString asString(int field) const; // null -> ""
    QString asString(const QString& field) const { return asString(fieldIndex(field)); }
    void setValue(int field, const QVariant& value);
    void setValue(const QString& field, const QVariant& value)
    {
        setValue(fieldIndex(field), value);
    }

private:
    friend class MemoryTable;
    CalcRow(const MemoryTable& table, QVariantList& values) : m_table(table), m_values(values) {}
    const MemoryTable& m_table;
    QVariantList& m_values;
};

using CalcHandler = std::function<void(CalcRow&)>;

// An in-memory dataset: declared fields (stored and calculated), rows in arrival order or in
// the text order of one index field, a cursor over the rows the filter shows, edit/post,
// and packet in/out. Field names are resolved to column numbers once; every hot path
// (loading, filtering, ordering) works on column numbers.
class MemoryTable : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    explicit MemoryTable(const QString& name = {}, QObject* parent = nullptr);
    ~MemoryTable() override;

    QString name() const { return m_name; }

    // ---- structure ----------------------------------------------------------------------
    // Only while closed. A table without declared fields takes the fields of each packet
    // loaded into it.
    void setFields(const FieldList& fields);
    const FieldList& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    // Ascending text order (ordinal, case-sensitive) on one field; equal keys keep arrival
    // order. An empty field name drops the index.
    void setIndexField(const QString& field, const QString& indexName = {});
    QString indexField() const { return m_indexFieldName; }
    QString indexName() const { return m_indexName; }
    // Computes the calculated fields of one row whenever a row is loaded or posted.
    void setCalcHandler(CalcHandler handler);

    // ---- state --------------------------------------------------------------------------
    void open(); // an empty active table with the declared fields
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void emptyTable();

    // ---- packets ------------------------------------------------------------------------
    // Replaces every row and activates the table. With declared fields, packet fields are
    // matched by name and converted to the declared types. On failure nothing changes.
    void loadPacket(const DataPacket& packet);
    void loadFromVariant(const QVariant& value);
    void loadFromFile(const QString& path);
    // Every posted row whatever the filter, in table order, stored fields only.
    DataPacket toPacket() const;
    QVariant data() const; // null when closed
    void saveToFile(const QString& path) const;

    // ---- cursor over the visible rows ---------------------------------------------------
    void first();
    void prior();
    void next();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor + 1; } // 1-based, 0 when empty
    // Moves to the first visible row whose field text equals text; false leaves the cursor.
    bool locate(const QString& field, const QString& text,
                Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    // ---- values of the current row (or of the row being edited) -------------------------
    // With no current row the value is null. Unknown field -> TableError.
    QVariant value(const QString& field) const { return value(requireField(field)); }
    QVariant value(int field) const;
    QString asString(const QString& field) const { return asString(requireField(field)); }
    QString asString(int field) const;
    double asFloat(const QString& field) const { return asFloat(requireField(field)); }
    double asFloat(int field) const;
    qint64 asInteger(const QString& field) const { return asInteger(requireField(field)); }
    qint64 asInteger(int field) const;

    // ---- editing ------------------------------------------------------------------------
    void insert(); // ahead of the current row; with an index, at its key once posted
    void append(); // at the end; with an index, at its key once posted
    void edit();
    void setValue(const QString& field, const QVariant& value)
    {
        setValue(requireField(field), value);
    }
    void setValue(int field, const QVariant& value);
    void post();
    void cancel();
    void remove(); // deletes the current row

    // ---- filter -------------------------------------------------------------------------
    // The forms RowFilter reads: FIELD = 'text' and FIELD <> 'text' joined by AND.
    void setFilter(const QString& expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    // A literal for a filter expression that stands for exactly value.
    static QString quoted(const QString& value);

    // ---- direct access for views (does not move the cursor) -----------------------------
    int visibleRowCount() const { return recordCount(); }
    QVariant visibleValue(int row, int field) const;
    QVariant visibleValue(int row, const QString& field) const
    {
        return visibleValue(row, requireField(field));
    }
    int currentVisibleRow() const { return m_cursor; } // -1 when there is none

    // The text form used by filters, the index and asString().
    static QString cellText(const FieldDef& field, const QVariant& value);

Q_SIGNALS:
    // Each change of the visible rows comes as a pair around the change, so a model can
    // forward them to its own begin/end calls.
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowAboutToBeMoved(int from, int to); // to: its position once moved
    void rowMoved(int from, int to);
    void rowChanged(int row);

private:
    struct Row;
    using RowList = std::vector<std::unique_ptr<Row>>;
    using View = std::vector<Row*>;

    friend class CalcRow;

    template <typename Number>
    using NumberReading = std::optional<Number> (*)(const QVariant&, Strictness);
    template <typename Number>
    Number numberAt(int field, NumberReading<Number> read, const QString& kind) const;
    QString failureText(const QString& text) const;
    [[noreturn]] void fail(const QString& text) const;
    int requireField(const QString& name) const;
    void requireColumn(int column) const;
    void requireActive() const;
    void requireCurrentRow() const;
    void finishPendingEdit(); // posts a pending edit before the cursor moves

    void setFieldsInternal(const FieldList& fields, bool declared);
    int resolveIndexColumn(const QHash<QString, int>& lookup) const;
    RowFilter compileFilter(const QString& expression, const QHash<QString, int>& lookup) const;
    bool matches(const Row& row) const;
    View buildView(const RowList& rows) const;
    void calculate(QVariantList& values) const;
    QString keyOf(const QVariantList& values) const;
    RowList::iterator keyPosition(RowList& rows, const QString& key) const;
    void sortByKey(RowList& rows) const;
    const QVariantList* currentValues() const;
    void resetView(); // rebuild the view around a reset and go to the first row
    void moveToFirst();
    // After the row at view position `position` left the view: the row that followed it,
    // else the new last row with eof set.
    void settleCursorAt(int position);

    QString m_name;
    FieldList m_fields;
    QHash<QString, int> m_lookup;
    std::vector<int> m_storedColumns;
    bool m_hasCalculated = false;
    bool m_fieldsDeclared = false;

    QString m_indexFieldName;
    QString m_indexName;
    int m_indexColumn = -1;

    QString m_filterText;
    RowFilter m_rowFilter;
    bool m_filtered = false;

    CalcHandler m_calcHandler;

    RowList m_rows;
    View m_view;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;

    State m_state = State::Inactive;
    QVariantList m_buffer;
    Row* m_editRow = nullptr;      // the row being edited
    Row* m_insertAnchor = nullptr; // the row a new row goes ahead of; null = at the end
};

} // namespace dc
