/*
 * Keeps rows in memory behind a cursor, an edit buffer, an optional key order and an optional
 * filter, and exchanges them as DataPackets. m_rows owns every Row in key order, or arrival order
 * without an index; m_view lists pointers to the rows the filter shows, and the cursor is a
 * position in m_view. Edits go to m_buffer and reach a row only through post(), which recalculates
 * calculated fields through CalcRow and the handler, reorders and emits row-level signals, while
 * whole rebuilds are bracketed by aboutToReset and resetDone. Failures are thrown as TableError
 * prefixed with the table name.
 */
#include "MemoryTable.h"

#include "SavedTable.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace dc {

// Owned through unique_ptr by m_rows; m_view, m_editRow and m_insertAnchor hold plain pointers, so
// a row keeps its address while m_rows is sorted or reinserted.
struct MemoryTable::Row
{
    QVariantList values; // one slot per field, calculated ones included
    QString key;         // text of the index field, kept so ordering never converts
};

namespace {

// Maps each field name to its column; if a name repeated, QHash::insert would keep the later
// column.
QHash<QString, int> makeLookup(const FieldList& fields)
{
    QHash<QString, int> lookup;
    lookup.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        lookup.insert(fields.at(i).name, static_cast<int>(i));
    return lookup;
}

} // namespace

// ---- CalcRow ----------------------------------------------------------------------------

int CalcRow::fieldIndex(const QString& name) const
{
    // Unlike MemoryTable::fieldIndex, an unknown name throws TableError instead of returning -1.
    return m_table.requireField(name);
}

QVariant CalcRow::value(int field) const
{
    // Reads the values being calculated, which may be an unposted buffer or a copy, not the
    // table's current row.
    m_table.requireColumn(field);
    return m_values.at(field);
}

double CalcRow::asFloat(int field) const
{
    const QVariant v = value(field);
    // Null reads as 0.0, and so does any value the lenient reading rejects, so a handler's
    // arithmetic never fails on a bad cell.
    return isNullValue(v) ? 0.0 : readFloat(v, Strictness::Lenient).value_or(0.0);
}

QString CalcRow::asString(int field) const
{
    m_table.requireColumn(field);
    return MemoryTable::cellText(m_table.m_fields.at(field), m_values.at(field));
}

void CalcRow::setValue(int field, const QVariant& value)
{
    m_table.requireColumn(field);
    const FieldDef& def = m_table.m_fields.at(field);
    // Handlers may write only calculated fields, so calculating a row never changes the data
    // toPacket saves.
    if (!def.calculated)
        m_table.fail(
            QStringLiteral("o cálculo só pode alterar campos calculados, não %1").arg(def.name));
    try {
        m_values[field] = coerceToField(def, value);
    } catch (const PacketError& e) {
        // Rethrown as TableError so the message carries the table name.
        m_table.fail(e.text());
    }
}

// ---- MemoryTable: structure -------------------------------------------------------------

MemoryTable::MemoryTable(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

MemoryTable::~MemoryTable() = default;

QString MemoryTable::failureText(const QString& text) const
{
    // With name "contas" and text "x" this gives "contas: x"; an unnamed table reports the text
    // alone.
    return m_name.isEmpty() ? text : QStringLiteral("%1: %2").arg(m_name, text);
}

void MemoryTable::fail(const QString& text) const
{
    // Never returns: callers such as requireField use the lookup result right after calling it,
    // which only holds because this throws.
    throw TableError(failureText(text));
}

int MemoryTable::fieldIndex(const QString& name) const
{
    return m_lookup.value(name, -1);
}

int MemoryTable::requireField(const QString& name) const
{
    const auto it = m_lookup.constFind(name);
    if (it == m_lookup.cend())
        fail(QStringLiteral("campo desconhecido %1").arg(name));
    return it.value();
}

void MemoryTable::requireColumn(int column) const
{
    // Valid columns run from 0 to fieldCount() - 1, calculated ones included.
    if (column < 0 || column >= fieldCount())
        fail(QStringLiteral("não há campo número %1").arg(column));
}

void MemoryTable::requireActive() const
{
    if (!isActive())
        fail(QStringLiteral("a tabela está fechada"));
}

void MemoryTable::requireCurrentRow() const
{
    requireActive();
    // m_cursor is -1 whenever nothing is visible, so this also rejects an open table with an empty
    // view.
    if (m_cursor < 0)
        fail(QStringLiteral("não há linha atual"));
}

// Every check that can fail (names, index field, filter text) runs before aboutToReset, so a
// rejected list leaves fields, index and filter untouched and emits nothing.
void MemoryTable::setFields(const FieldList& fields)
{
    if (isActive())
        fail(QStringLiteral("os campos só podem ser declarados com a tabela fechada"));
    try {
        [[maybe_unused]] const DataPacket namesChecked(fields); // none empty, none twice
    } catch (const PacketError& e) {
        fail(e.text());
    }
    const QHash<QString, int> lookup = makeLookup(fields);
    // The column is discarded; the call only throws when the index field is missing from the new
    // fields.
    if (!m_indexFieldName.isEmpty())
        resolveIndexColumn(lookup);
    RowFilter rowFilter = compileFilter(m_filterText, lookup);

    Q_EMIT aboutToReset();
    setFieldsInternal(fields, !fields.isEmpty()); // no fields: take those of each packet
    m_rowFilter = std::move(rowFilter);
    Q_EMIT resetDone();
}

// Splits columns into stored ones, kept in field order in m_storedColumns, and calculated ones;
// the index column falls to -1 here, with no error, when its field is absent.
void MemoryTable::setFieldsInternal(const FieldList& fields, bool declared)
{
    m_fields = fields;
    m_lookup = makeLookup(fields);
    m_fieldsDeclared = declared;
    m_storedColumns.clear();
    m_hasCalculated = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).calculated)
            m_hasCalculated = true;
        else
            m_storedColumns.push_back(static_cast<int>(i));
    }
    m_indexColumn = m_indexFieldName.isEmpty() ? -1 : m_lookup.value(m_indexFieldName, -1);
}

// Works on a lookup that may not be installed yet, so a packet's fields can be checked before they
// replace the table's.
int MemoryTable::resolveIndexColumn(const QHash<QString, int>& lookup) const
{
    if (m_indexFieldName.isEmpty())
        return -1;
    const int column = lookup.value(m_indexFieldName, -1);
    if (column < 0) {
        // The space travels with the name, so an unnamed index gives "índice sobre campo..." with
        // no double space.
        const QString index = m_indexName.isEmpty() ? QString() : m_indexName + QLatin1Char(' ');
        fail(QStringLiteral("índice %1sobre campo desconhecido %2").arg(index, m_indexFieldName));
    }
    return column;
}

void MemoryTable::setIndexField(const QString& field, const QString& indexName)
{
    finishPendingEdit();
    // Checked only once fields exist; before that the index field is checked when a packet brings
    // its fields.
    if (!field.isEmpty() && !m_fields.isEmpty() && fieldIndex(field) < 0)
        fail(QStringLiteral("índice %1 sobre campo desconhecido %2").arg(indexName, field));
    m_indexFieldName = field;
    m_indexName = field.isEmpty() ? QString() : indexName;
    m_indexColumn = field.isEmpty() ? -1 : fieldIndex(field);
    // A closed table only records the index; keys are computed when rows arrive.
    if (!isActive())
        return;
    Q_EMIT aboutToReset();
    for (auto& row : m_rows)
        row->key = keyOf(row->values);
    sortByKey(m_rows);
    m_view = buildView(m_rows);
    moveToFirst();
    Q_EMIT resetDone();
}

void MemoryTable::setCalcHandler(CalcHandler handler)
{
    m_calcHandler = std::move(handler);
    if (!isActive() || !m_hasCalculated)
        return;
    // Work on copies so a failing handler leaves every row as it was.
    std::vector<QVariantList> computed;
    computed.reserve(m_rows.size());
    for (const auto& row : m_rows) {
        computed.push_back(row->values);
        calculate(computed.back());
    }
    // Signals start only after every row is computed, so a throwing handler emits nothing.
    Q_EMIT aboutToReset();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->values = std::move(computed[i]);
    Q_EMIT resetDone();
}

// ---- state ------------------------------------------------------------------------------

void MemoryTable::open()
{
    // Opening discards any rows and starts empty; it needs fields, declared or adopted from an
    // earlier packet.
    if (m_fields.isEmpty())
        fail(QStringLiteral("não é possível abrir uma tabela sem campos"));
    Q_EMIT aboutToReset();
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = m_insertAnchor = nullptr;
    m_state = State::Browse;
    moveToFirst();
    Q_EMIT resetDone();
}

void MemoryTable::close()
{
    // Closing a closed table emits nothing.
    if (!isActive())
        return;
    Q_EMIT aboutToReset();
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = m_insertAnchor = nullptr;
    m_state = State::Inactive;
    m_cursor = -1;
    m_eof = m_bof = true;
    Q_EMIT resetDone();
}

void MemoryTable::emptyTable()
{
    // Same result as open(), but refuses a closed table.
    requireActive();
    Q_EMIT aboutToReset();
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = m_insertAnchor = nullptr;
    m_state = State::Browse;
    moveToFirst();
    Q_EMIT resetDone();
}

// ---- packets ----------------------------------------------------------------------------

void MemoryTable::loadPacket(const DataPacket& packet)
{
    // Everything is built aside and swapped in at the end: a packet that does not fit
    // leaves the table exactly as it was.
    const bool adopt = !m_fieldsDeclared;
    // Without declared fields the packet's fields are taken, with the calculated flag cleared so
    // no column is left for a handler.
    FieldList fields = adopt ? packet.fields() : m_fields;
    if (adopt) {
        for (FieldDef& f : fields) {
            f.calculated = false;
        }
    }
    const QHash<QString, int> lookup = adopt ? makeLookup(fields) : m_lookup;
    // Index and filter are checked against the fields the table will have; either may throw before
    // anything changes.
    const int indexColumn = resolveIndexColumn(lookup);
    RowFilter rowFilter = compileFilter(m_filterText, lookup);

    // For each field of the table, the packet column it comes from and whether its cells
    // need converting; -1 for calculated fields.
    struct Source
    {
        int column;
        bool convert;
    };
    std::vector<Source> sources(fields.size(), Source{-1, false});
    // Adopted fields match the packet column for column, so its row lists can be taken whole.
    bool copyWholeRows = adopt;
    if (!adopt) {
        // Declared fields allow whole rows only with the same count, no calculated field and each
        // field at its packet column with the same type; fields (a,b) against a packet (b,a) go
        // cell by cell.
        copyWholeRows = fields.size() == packet.fields().size();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldDef& field = fields.at(i);
            if (field.calculated) {
                copyWholeRows = false;
                continue;
            }
            // Extra packet fields are ignored; a missing one throws.
            const int column = packet.fieldIndex(field.name);
            if (column < 0)
                fail(QStringLiteral("o pacote não tem o campo %1").arg(field.name));
            // Only differing types are converted, strictly: a packet float feeding an integer
            // field goes through coerceToField.
            const bool convert = packet.fields().at(column).type != field.type;
            sources[i] = Source{column, convert};
            if (column != i || convert)
                copyWholeRows = false;
        }
    }

    RowList rows;
    rows.reserve(packet.rowCount());
    const QList<QVariantList>& packetRows = packet.rows();
    for (qsizetype r = 0; r < packetRows.size(); ++r) {
        auto row = std::make_unique<Row>();
        const QVariantList& cells = packetRows.at(r);
        if (copyWholeRows) {
            row->values = cells; // shared, no copy of the cells
        } else {
            // Calculated slots stay null until calculate fills them.
            row->values.resize(fields.size());
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const Source& source = sources[i];
                if (source.column < 0)
                    continue;
                const QVariant& cell = cells.at(source.column);
                if (!source.convert) {
                    row->values[i] = cell;
                    continue;
                }
                try {
                    row->values[i] = coerceToField(fields.at(i), cell);
                } catch (const PacketError& e) {
                    // Rows are counted from 1: the first packet row is reported as "linha 1 do
                    // pacote".
                    fail(QStringLiteral("linha %1 do pacote: %2").arg(r + 1).arg(e.text()));
                }
            }
            // Adopted fields have no calculated ones, and whole-row copies only happen without
            // them, so only this path needs calculating.
            if (!adopt)
                calculate(row->values);
        }
        if (indexColumn >= 0)
            row->key = cellText(fields.at(indexColumn), row->values.at(indexColumn));
        rows.push_back(std::move(row));
    }
    // Stable, so rows with equal keys keep packet order.
    if (indexColumn >= 0)
        sortByKey(rows);

    Q_EMIT aboutToReset();
    if (adopt)
        setFieldsInternal(fields, false);
    m_rowFilter = std::move(rowFilter);
    m_rows = std::move(rows);
    // A pending edit is dropped, not posted.
    m_buffer.clear();
    m_editRow = m_insertAnchor = nullptr;
    m_state = State::Browse;
    m_view = buildView(m_rows);
    moveToFirst();
    Q_EMIT resetDone();
}

void MemoryTable::loadFromVariant(const QVariant& value)
{
    DataPacket packet;
    try {
        // A variant without a packet throws PacketError, rethrown here with the table name.
        packet = DataPacket::fromVariant(value);
    } catch (const PacketError& e) {
        fail(e.text());
    }
    loadPacket(packet);
}

void MemoryTable::loadFromFile(const QString& path)
{
    DataPacket packet;
    try {
        packet = dataPacketFromSavedTableFile(path);
    } catch (const PacketError& e) {
        fail(e.text());
    }
    loadPacket(packet);
}

DataPacket MemoryTable::toPacket() const
{
    requireActive();
    FieldList fields;
    fields.reserve(static_cast<qsizetype>(m_storedColumns.size()));
    // Only stored columns go out, in field order, so calculated values are never saved.
    for (int column : m_storedColumns) {
        const FieldDef& f = m_fields.at(column);
        // Presentation and the calculated flag stay behind: a packet carries data only.
        FieldDef stored;
        stored.name = f.name;
        stored.type = f.type;
        stored.size = f.size;
        fields.append(stored);
    }
    QList<QVariantList> rows;
    rows.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const auto& row : m_rows) {
        // Without calculated fields every column is stored, so the row list goes out whole.
        if (!m_hasCalculated) {
            rows.append(row->values);
            continue;
        }
        QVariantList stored;
        stored.reserve(static_cast<qsizetype>(m_storedColumns.size()));
        for (int column : m_storedColumns)
            stored.append(row->values.at(column));
        rows.append(std::move(stored));
    }
    try {
        // The constructor checks names and row lengths again; a PacketError becomes TableError,
        // and since fail never returns, control never reaches the end of the function.
        return DataPacket(std::move(fields), std::move(rows));
    } catch (const PacketError& e) {
        fail(e.text());
    }
}

QVariant MemoryTable::data() const
{
    // Unlike toPacket, a closed table yields a null QVariant instead of throwing.
    if (!isActive())
        return QVariant();
    return toPacket().toVariant();
}

void MemoryTable::saveToFile(const QString& path) const
{
    const QByteArray json = toPacket().toJson(true);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        fail(QStringLiteral("não foi possível gravar %1: %2").arg(path, file.errorString()));
}

// ---- cursor -----------------------------------------------------------------------------

void MemoryTable::moveToFirst()
{
    // BOF is always set, EOF only when nothing is visible.
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void MemoryTable::settleCursorAt(int position)
{
    // Clamps a position after a row leaves the view: with 3 visible rows and the row at 2 removed,
    // count is 2, so the cursor goes to 1 with EOF set.
    const int count = recordCount();
    if (count == 0) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else if (position < count) {
        m_cursor = position;
        m_eof = m_bof = false;
    } else {
        m_cursor = count - 1;
        m_eof = true;
        m_bof = false;
    }
}

void MemoryTable::first()
{
    requireActive();
    finishPendingEdit();
    moveToFirst();
}

void MemoryTable::last()
{
    requireActive();
    finishPendingEdit();
    // An empty view gives cursor -1 with both EOF and BOF set.
    m_cursor = recordCount() - 1;
    m_eof = true;
    m_bof = m_view.empty();
}

void MemoryTable::next()
{
    requireActive();
    finishPendingEdit();
    // At the last row the cursor stays and only EOF is set.
    if (m_cursor + 1 < recordCount()) {
        ++m_cursor;
        m_eof = m_bof = false;
    } else {
        m_eof = true;
        m_bof = m_view.empty();
    }
}

void MemoryTable::prior()
{
    requireActive();
    finishPendingEdit();
    // At the first row the cursor stays and only BOF is set.
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = m_bof = false;
    } else {
        m_bof = true;
        m_eof = m_view.empty();
    }
}

bool MemoryTable::locate(const QString& field, const QString& text, Qt::CaseSensitivity sensitivity)
{
    requireActive();
    // An unknown field throws before any pending edit is posted.
    const int column = requireField(field);
    finishPendingEdit();
    const FieldDef& def = m_fields.at(column);
    for (size_t i = 0; i < m_view.size(); ++i) {
        // Compares display text, so a float 2.5 matches "2.5"; only visible rows are searched, the
        // first match wins, and with none the cursor stays.
        if (cellText(def, m_view[i]->values.at(column)).compare(text, sensitivity) == 0) {
            m_cursor = static_cast<int>(i);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

// ---- values -----------------------------------------------------------------------------

const QVariantList* MemoryTable::currentValues() const
{
    requireActive();
    // While editing, reads come from the buffer, so value() shows changes not yet posted.
    if (m_state == State::Edit || m_state == State::Insert)
        return &m_buffer;
    if (m_cursor < 0)
        return nullptr;
    return &m_view[m_cursor]->values;
}

QVariant MemoryTable::value(int field) const
{
    requireColumn(field);
    const QVariantList* values = currentValues();
    // No current row reads as a null QVariant, not an error.
    return values ? values->at(field) : QVariant();
}

QString MemoryTable::asString(int field) const
{
    const QVariant v = value(field);
    return cellText(m_fields.at(field), v);
}

// Null and blank text read as 0; flags and dates are no numbers; text must spell a number.
template <typename Number>
Number MemoryTable::numberAt(int field, NumberReading<Number> read, const QString& kind) const
{
    const QVariant v = value(field);
    const FieldDef& def = m_fields.at(field);
    if (isNullValue(v))
        return 0;
    const bool isText = def.type == FieldType::String || def.type == FieldType::Memo;
    if (isText && v.toString().trimmed().isEmpty())
        return 0;
    if (def.type != FieldType::Boolean && def.type != FieldType::DateTime) {
        if (const std::optional<Number> number = read(v, Strictness::Textual))
            return *number;
    }
    // A boolean field "pago" holding true fails here with "o campo pago contém True, que não é um
    // número".
    fail(
        QStringLiteral("o campo %1 contém %2, que não é %3").arg(def.name, cellText(def, v), kind));
}

double MemoryTable::asFloat(int field) const
{
    return numberAt<double>(field, readFloat, QStringLiteral("um número"));
}

qint64 MemoryTable::asInteger(int field) const
{
    return numberAt<qint64>(field, readInteger, QStringLiteral("um número inteiro"));
}

QVariant MemoryTable::visibleValue(int row, int field) const
{
    requireColumn(field);
    // Addresses rows by view position, ignoring the cursor and any edit buffer.
    if (row < 0 || row >= recordCount())
        fail(QStringLiteral("não há linha visível %1").arg(row));
    return m_view[row]->values.at(field);
}

// This text is also the index key and what locate compares, so an integer index orders as text: 10
// sorts before 9.
QString MemoryTable::cellText(const FieldDef& field, const QVariant& value)
{
    if (isNullValue(value))
        return QString();
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Float:
        // Shortest round-trip form: 0.1 gives "0.1", not seventeen digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    }
    return value.toString();
}

// ---- editing ----------------------------------------------------------------------------

void MemoryTable::finishPendingEdit()
{
    // Posts rather than cancels; a throwing handler reaches the navigating caller and leaves the
    // edit pending.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void MemoryTable::insert()
{
    requireActive();
    finishPendingEdit();
    // All slots start null, then calculated ones are filled.
    m_buffer = QVariantList(fieldCount());
    calculate(m_buffer);
    // The current row becomes the anchor, so without an index the new row is posted before it.
    m_insertAnchor = m_cursor >= 0 ? m_view[m_cursor] : nullptr;
    m_editRow = nullptr;
    m_state = State::Insert;
}

void MemoryTable::append()
{
    requireActive();
    finishPendingEdit();
    m_buffer = QVariantList(fieldCount());
    calculate(m_buffer);
    // No anchor: without an index the row is posted at the end.
    m_insertAnchor = nullptr;
    m_editRow = nullptr;
    m_state = State::Insert;
}

void MemoryTable::edit()
{
    requireActive();
    // Already editing or inserting: nothing changes and the buffer keeps its values.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    requireCurrentRow();
    m_editRow = m_view[m_cursor];
    m_buffer = m_editRow->values;
    m_state = State::Edit;
}

void MemoryTable::setValue(int field, const QVariant& value)
{
    requireColumn(field);
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("não é possível alterar %1: a tabela não está em edição")
                 .arg(m_fields.at(field).name));
    const FieldDef& def = m_fields.at(field);
    if (def.calculated)
        fail(QStringLiteral("%1 é um campo calculado").arg(def.name));
    try {
        // Strict conversion: text "12" into a float field throws rather than being read as a
        // number.
        m_buffer[field] = coerceToField(def, value);
    } catch (const PacketError& e) {
        fail(e.text());
    }
    // Keeps calculated values readable while the row is being edited.
    if (m_hasCalculated)
        calculate(m_buffer);
}

void MemoryTable::cancel()
{
    // Outside an edit this does nothing; the cursor is never moved.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_buffer.clear();
    m_editRow = m_insertAnchor = nullptr;
    m_state = State::Browse;
}

void MemoryTable::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("nada a gravar: a tabela não está em edição"));

    QVariantList values = m_buffer;
    calculate(values); // may throw; the edit stays pending then
    const QString key = keyOf(values);

    // Past this point the edit is committed: the buffer is emptied and the state is Browse before
    // the row is placed.
    m_buffer.clear();
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    Row* row = nullptr;

    if (inserting) {
        auto created = std::make_unique<Row>(Row{std::move(values), key});
        row = created.get();
        RowList::iterator at;
        // With an index the key decides the place and the anchor is ignored; otherwise the row
        // goes before the anchor, or last.
        if (m_indexColumn >= 0) {
            at = keyPosition(m_rows, key);
        } else if (m_insertAnchor) {
            at = std::find_if(m_rows.begin(), m_rows.end(),
                              [&](const auto& r) { return r.get() == m_insertAnchor; });
        } else {
            at = m_rows.end();
        }
        m_rows.insert(at, std::move(created));
        m_insertAnchor = nullptr;

        // The whole view is rebuilt to learn whether the filter shows the new row and at which
        // position.
        View view = buildView(m_rows);
        const auto found = std::find(view.begin(), view.end(), row);
        if (found != view.end()) {
            const int position = static_cast<int>(found - view.begin());
            Q_EMIT rowAboutToBeInserted(position);
            m_view = std::move(view);
            m_cursor = position;
            m_eof = m_bof = false;
            Q_EMIT rowInserted(position);
        } else {
            // Not shown by the filter: the view is unchanged, the cursor rests where the row
            // would have been.
            int position = 0;
            for (const auto& r : m_rows) {
                if (r.get() == row)
                    break;
                // Counts visible rows before the new one: visible A, hidden new B, visible C gives
                // position 1, so the cursor rests on C.
                if (matches(*r))
                    ++position;
            }
            settleCursorAt(position);
        }
        return;
    }

    row = m_editRow;
    m_editRow = nullptr;
    const int oldPosition = m_cursor;
    // Without an index every key is empty, so an edited row is never moved.
    const bool keyChanged = m_indexColumn >= 0 && key != row->key;
    row->values = std::move(values);
    row->key = key;
    if (keyChanged) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(),
                               [&](const auto& r) { return r.get() == row; });
        std::unique_ptr<Row> owned = std::move(*it);
        m_rows.erase(it);
        // Erased first so upper_bound sees the others in order; the row lands after any rows with
        // an equal key.
        m_rows.insert(keyPosition(m_rows, key), std::move(owned));
    }

    View view = buildView(m_rows);
    const auto found = std::find(view.begin(), view.end(), row);
    // The filter now hides the edited row, so it leaves the view at its old position.
    if (found == view.end()) {
        Q_EMIT rowAboutToBeRemoved(oldPosition);
        m_view = std::move(view);
        settleCursorAt(oldPosition);
        Q_EMIT rowRemoved(oldPosition);
        return;
    }
    const int newPosition = static_cast<int>(found - view.begin());
    // Same position: the row stays and only a change is reported.
    if (newPosition == oldPosition) {
        m_view = std::move(view);
        m_eof = m_bof = false;
        Q_EMIT rowChanged(newPosition);
        return;
    }
    Q_EMIT rowAboutToBeMoved(oldPosition, newPosition);
    m_view = std::move(view);
    m_cursor = newPosition;
    m_eof = m_bof = false;
    Q_EMIT rowMoved(oldPosition, newPosition);
}

void MemoryTable::remove()
{
    // Removing during an insert only discards the unposted row.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the current row is deleted.
    cancel();
    requireCurrentRow();
    const int position = m_cursor;
    Row* row = m_view[position];
    Q_EMIT rowAboutToBeRemoved(position);
    // The view entry goes first, since erasing from m_rows destroys the Row it points to.
    m_view.erase(m_view.begin() + position);
    m_rows.erase(
        std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.get() == row; }));
    settleCursorAt(position);
    Q_EMIT rowRemoved(position);
}

// ---- filter -----------------------------------------------------------------------------

QString MemoryTable::quoted(const QString& value)
{
    return RowFilter::quoted(value);
}

RowFilter MemoryTable::compileFilter(const QString& expression,
                                     const QHash<QString, int>& lookup) const
{
    try {
        // RowFilter's TableError is rethrown with the table name; fail never returns.
        return RowFilter::compile(expression, lookup);
    } catch (const TableError& e) {
        fail(e.text());
    }
}

void MemoryTable::setFilter(const QString& expression)
{
    finishPendingEdit();
    // Without fields yet (they come with the first packet) the text is checked on load.
    RowFilter rowFilter;
    if (!m_fields.isEmpty())
        rowFilter = compileFilter(expression, m_lookup);
    m_filterText = expression;
    m_rowFilter = std::move(rowFilter);
    // The view is rebuilt only when filtering is on; otherwise the new text waits.
    if (isActive() && m_filtered)
        resetView();
}

void MemoryTable::setFiltered(bool filtered)
{
    finishPendingEdit();
    m_filtered = filtered;
    // The view is rebuilt and the cursor returns to the first row even if the flag did not change.
    if (isActive())
        resetView();
}

void MemoryTable::resetView()
{
    Q_EMIT aboutToReset();
    m_view = buildView(m_rows);
    moveToFirst();
    Q_EMIT resetDone();
}

bool MemoryTable::matches(const Row& row) const
{
    // With filtering off every row matches.
    return !m_filtered || m_rowFilter.matches(m_fields, row.values);
}

MemoryTable::View MemoryTable::buildView(const RowList& rows) const
{
    View view;
    view.reserve(rows.size());
    for (const auto& row : rows) {
        // Keeps m_rows order, so the view follows key order too.
        if (matches(*row))
            view.push_back(row.get());
    }
    return view;
}

// ---- order and calculation --------------------------------------------------------------

QString MemoryTable::keyOf(const QVariantList& values) const
{
    if (m_indexColumn < 0)
        return QString();
    return cellText(m_fields.at(m_indexColumn), values.at(m_indexColumn));
}

// Expects rows sorted by key with the same case-sensitive comparison sortByKey uses.
MemoryTable::RowList::iterator MemoryTable::keyPosition(RowList& rows, const QString& key) const
{
    // After every equal key, so rows with the same key keep the order they arrived in.
    return std::upper_bound(rows.begin(), rows.end(), key, [](const QString& k, const auto& row) {
        return QString::compare(k, row->key, Qt::CaseSensitive) < 0;
    });
}

void MemoryTable::sortByKey(RowList& rows) const
{
    if (m_indexFieldName.isEmpty())
        return;
    // Stable, so rows with equal keys keep their relative order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->key, b->key, Qt::CaseSensitive) < 0;
    });
}

void MemoryTable::calculate(QVariantList& values) const
{
    if (!m_hasCalculated)
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // Calculated slots are nulled first, so any the handler leaves unset read null, not a
        // stale value.
        if (m_fields.at(i).calculated)
            values[i] = QVariant();
    }
    // Without a handler calculated fields stay null.
    if (!m_calcHandler)
        return;
    CalcRow row(*this, values);
    m_calcHandler(row);
}

} // namespace dc
