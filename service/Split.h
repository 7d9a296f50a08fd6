#pragma once

#include "shared/DividirContaExport.h"

#include <QString>
#include <QVariant>

namespace dc {

// Splits every marked item (IDCHECK "S") of `items` among the chosen positions of
// `positions`, in one transaction. Answers [refreshed items packet, refused products text]
// or, after a rollback, the error text.
DIVIDIRCONTA_EXPORT QVariant setDividirConta(const QVariant& items, const QVariant& positions);

// Splits every marked item of `items` into the comandas of `targets` (one share per row),
// writing `originLabel` into every share. Same answer as setDividirConta.
DIVIDIRCONTA_EXPORT QVariant setDividirContaCMD(const QVariant& items, const QVariant& targets,
                                                const QString& originLabel);

} // namespace dc
