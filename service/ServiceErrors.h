#pragma once

#include "platform/errors/ModuleError.h"

#include <QString>

namespace dc {

// A split or undo request the service refuses before or while writing; its text is the
// answer the caller shows. The operation rolls back like on any other error.
class RequestRefused : public ModuleError
{
public:
    explicit RequestRefused(const QString& text) : ModuleError(Kind::RequestRefused, text) {}
};

// The answer of every service call made before the data module exists.
QString moduleNotStartedText();

} // namespace dc
