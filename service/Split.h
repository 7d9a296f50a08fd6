#pragma once

#include "shared/FieldDef.h"

#include <QString>
#include <QVariant>

namespace dc {

// Splits every marked item (IDCHECK "S") of `items` among the chosen positions of
// `positions`, in one transaction. Answers [refreshed items packet, refused products text]
// or, after a rollback, the error text.
QVariant setDividirConta(const QVariant& items, const QVariant& positions);

// Splits every marked item of `items` into the comandas of `targets` (one share per row),
// writing `originLabel` into every share. Same answer as setDividirConta.
QVariant setDividirContaCMD(const QVariant& items, const QVariant& targets,
                            const QString& originLabel);

// What setDividirConta / setDividirContaCMD would write for the same request, worked out the
// same way (the request checked as a split checks it, the items read as stored) and written
// nowhere. Answers {"shares": packet of dryRunShareFields(), one row per share of every item
// whose split would stand, in the order the split writes them; "refused": the refused
// products text the split would answer}, or the error text the split would answer.
QVariant dryRunDividirConta(const QVariant& items, const QVariant& positions);
QVariant dryRunDividirContaCMD(const QVariant& items, const QVariant& targets);

// NRPRODCOMVEN of the item the share comes from; CDFILIAL, NRVENDAREST, NRCOMANDA and
// NRLUGARMESA where it lands; QTPRODCOMVEN, VRDESCCOMVEN, VRACRCOMVEN and TOTAL.
FieldList dryRunShareFields();

} // namespace dc
