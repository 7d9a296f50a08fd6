#pragma once

#include "platform/db/Statement.h"
#include "service/StatementCatalogue.h"

namespace dc {

// A statement member of the data module, built from its catalogue definition by name.
class CatalogueStatement : public Statement
{
public:
    explicit CatalogueStatement(const QString& name) : CatalogueStatement(findStatementDef(name)) {}

private:
    explicit CatalogueStatement(const StatementDef& def)
        : Statement(def.name, def.kind, def.lines, def.params)
    {}
};

} // namespace dc
