/*
 * Holds the fixed answer of service calls made before the data module exists.
 */
#include "service/ServiceErrors.h"

namespace dc {

QString moduleNotStartedText()
{
    return QStringLiteral("O módulo de dados da divisão de conta não foi iniciado.");
}

} // namespace dc
