#pragma once

#include "shared/FieldDef.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace dc {

// The filter expressions a table takes: FIELD = 'text' and FIELD <> 'text' joined by AND,
// '' inside a literal standing for one quote. Each condition compares the field's text form
// (MemoryTable::cellText) exactly; a null reads as "". No condition lets every row through.
class RowFilter
{
public:
    RowFilter() = default;

    // Reads the expression against the columns of the fields by name. Throws TableError
    // naming the expression and what is wrong with it.
    static RowFilter compile(const QString& expression, const QHash<QString, int>& columns);

    bool matches(const FieldList& fields, const QVariantList& values) const;

    // A literal for a filter expression that stands for exactly value.
    static QString quoted(const QString& value);

private:
    struct Condition
    {
        int column;
        bool equal;
        QString text;
    };
    std::vector<Condition> m_conditions;
};

} // namespace dc
