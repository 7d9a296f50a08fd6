/*
 * Builds a data packet from an open statement. Each declared field is mapped to a query column by
 * case-insensitive name, and that mapping is cached until the statement's column list changes.
 * Each row's cells are then copied in field order, and cells that do not fit their field as they
 * stand are coerced leniently.
 */
#include "service/QueryProvider.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"

#include <utility>

namespace dc {

QueryProvider::QueryProvider(const Statement& query, FieldList fields)
    : m_query(query), m_fields(std::move(fields))
{}

namespace {

// A shared null for cells that a short source row lacks, so that a reference can still be taken to
// it.
const QVariant Missing;

} // namespace

DataPacket QueryProvider::packet() const
{
    const QStringList& columns = m_query.columnNames();
    // The size test rebuilds the map when it was never built, because an empty cached column list
    // would otherwise match a query that reports no columns.
    if (columns != m_columns || m_sourceColumn.size() != m_fields.size()) {
        QList<int> sourceColumn;
        sourceColumn.reserve(m_fields.size());
        for (const FieldDef& field : m_fields) {
            int found = -1;
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].compare(field.name, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            }
            // A field without a matching column throws before the cache is updated, so the next
            // call searches again.
            if (found < 0)
                throw DatabaseError(QStringLiteral("A consulta %1 não devolve a coluna %2.")
                                        .arg(m_query.name(), field.name));
            sourceColumn << found;
        }
        m_sourceColumn = std::move(sourceColumn);
        m_columns = columns;
    }

    QList<QVariantList> rows;
    rows.reserve(m_query.rows().size());
    for (const QVariantList& source : m_query.rows()) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int f = 0; f < m_fields.size(); ++f) {
            const int column = m_sourceColumn[f];
            const QVariant& cell = column < source.size() ? source.at(column) : Missing;
            if (fitsFieldAsItStands(m_fields[f], cell))
                row << cell;
            else
                row << coerceToField(m_fields[f], cell, Strictness::Lenient);
        }
        rows << std::move(row);
    }
    return DataPacket(m_fields, std::move(rows));
}

} // namespace dc
