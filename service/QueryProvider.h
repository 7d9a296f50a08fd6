#pragma once

#include "shared/DataPacket.h"

namespace dc {

class Statement;

// Packs every row of an open query into a data packet with declared fields, read from the
// query's columns by name. Database values are taken leniently (a number in a text column
// becomes its text); a declared field the query lacks is an error.
class QueryProvider
{
public:
    QueryProvider(const Statement& query, FieldList fields);
    DataPacket packet() const;

private:
    const Statement& m_query;
    FieldList m_fields;
    // The query column of each field, worked out for the columns last seen: a statement
    // answers the same columns run after run.
    mutable QStringList m_columns;
    mutable QList<int> m_sourceColumn;
};

} // namespace dc
