#pragma once

#include "platform/db/Statement.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace dc {

using QueryParams = std::initializer_list<std::pair<QString, QVariant>>;

// Closes the query, binds its parameters and leaves it ready to open: a query is reopened
// with fresh values on every call.
inline Statement& rebind(Statement& query, QueryParams params)
{
    query.close();
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    return query;
}

// The same, and opens it.
inline Statement& reopen(Statement& query, QueryParams params)
{
    rebind(query, params);
    query.open();
    return query;
}

} // namespace dc
