#pragma once

#include "shared/MemoryTable.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace dc {

// Shows the visible rows of a MemoryTable to item views: one column per field, calculated
// fields included. Read-only: screens change rows through the table, and the table's
// change signals keep this model in step.
class MemoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MemoryTableModel(MemoryTable* table, QObject* parent = nullptr);

    MemoryTable* table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: text in the field's display format; EditRole: the stored value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "0.00" -> two decimals with '.' whatever the locale; a field without a format shows
    // its plain text.
    static QString displayText(const FieldDef& field, const QVariant& value);

private:
    QPointer<MemoryTable> m_table;
};

} // namespace dc
