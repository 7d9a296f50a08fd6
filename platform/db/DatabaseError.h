#pragma once

#include "platform/errors/ModuleError.h"

namespace dc {

// The exception of the database layer. It carries the driver's own text
// so callers can show what the server said.
class DatabaseError : public ModuleError
{
public:
    explicit DatabaseError(const QString& text) : ModuleError(Kind::Database, text) {}
};

} // namespace dc
