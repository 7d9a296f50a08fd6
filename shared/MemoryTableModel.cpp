/*
 * Adapts a MemoryTable to Qt item views as a flat table whose rows are the table's visible rows
 * and whose columns are its fields. The constructor forwards each paired change signal of the
 * table to the matching begin/end call of the model, so views stay in step without polling. data()
 * and displayText() turn stored values into shown text.
 */
#include "MemoryTableModel.h"

#include "platform/values/Decimal.h"
#include "platform/values/ValueReading.h"

namespace dc {

MemoryTableModel::MemoryTableModel(MemoryTable* table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{
    // A null table leaves the model unconnected, and every method then reports no rows or columns.
    if (!table)
        return;
    connect(table, &MemoryTable::aboutToReset, this, [this] { beginResetModel(); });
    connect(table, &MemoryTable::resetDone, this, [this] { endResetModel(); });
    connect(table, &MemoryTable::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(table, &MemoryTable::rowInserted, this, [this] { endInsertRows(); });
    connect(table, &MemoryTable::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(table, &MemoryTable::rowRemoved, this, [this] { endRemoveRows(); });
    // Moving row 2 to 5 passes 6 to Qt; moving row 5 to 2 passes 2.
    connect(table, &MemoryTable::rowAboutToBeMoved, this, [this](int from, int to) {
        // Qt counts the destination before the move: moving down lands ahead of row to + 1.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    });
    connect(table, &MemoryTable::rowMoved, this, [this] { endMoveRows(); });
    connect(table, &MemoryTable::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // A destroyed table empties the model through a reset. m_table is a QPointer, so the counts
    // are 0 from then on.
    connect(table, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int MemoryTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->visibleRowCount();
}

int MemoryTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->fieldCount();
}

QVariant MemoryTableModel::data(const QModelIndex& index, int role) const
{
    // checkIndex tests row and column against rowCount and columnCount, so the at() and
    // visibleValue calls below stay in range.
    if (!m_table || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const FieldDef& field = m_table->fields().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(field, m_table->visibleValue(index.row(), index.column()));
    case Qt::EditRole:
        return m_table->visibleValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (field.type == FieldType::Float || field.type == FieldType::Integer)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MemoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside the fields fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_table || section < 0 ||
        section >= m_table->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const FieldDef& field = m_table->fields().at(section);
    return field.displayLabel.isEmpty() ? field.name : field.displayLabel;
}

QString MemoryTableModel::displayText(const FieldDef& field, const QVariant& value)
{
    if (isNullValue(value))
        return QString();
    const bool numeric = field.type == FieldType::Float || field.type == FieldType::Integer;
    if (!numeric || field.displayFormat.isEmpty())
        return MemoryTable::cellText(field, value);
    // Places are the characters after the first '.'. For "0.00" the point is at 1 and the size is
    // 4, so there are 2 places; "0" has no point, so 0 places.
    const qsizetype point = field.displayFormat.indexOf(QLatin1Char('.'));
    const int places = point < 0 ? 0 : static_cast<int>(field.displayFormat.size() - point - 1);
    // Rounded on the decimal value the float stands for, so 1.005 shows 1.01, not 1.00.
    double rounded = roundDecimals(static_cast<long double>(value.toDouble()), places);
    // -0.001 at 2 places rounds to -0.0, which compares equal to 0.0 and is replaced by positive
    // zero.
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.00"
    // QString::number ignores the locale, so the separator is always '.'.
    return QString::number(rounded, 'f', places);
}

} // namespace dc
