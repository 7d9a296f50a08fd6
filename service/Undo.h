#pragma once

#include "shared/DividirContaExport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace dc {

// Undoes every split by positions of one comanda. Answers true (element 0 of `holder`
// then holds the comanda's refreshed items), false when the shares no longer add up to
// the saved rows (nothing changed), or the error text after a rollback.
DIVIDIRCONTA_EXPORT QVariant setCancelaDivisao(const QString& CDFILIAL, const QString& NRVENDAREST,
                                               const QString& NRCOMANDA, QVariantList& holder);

// The same for every split into comandas that started from this comanda; the shares are
// removed from whichever comanda of the branch received them.
DIVIDIRCONTA_EXPORT QVariant setCancelaDivisaoCMD(const QString& CDFILIAL,
                                                  const QString& NRVENDAREST,
                                                  const QString& NRCOMANDA, QVariantList& holder);

// Quantities summed in a different order differ in the last bits; any change an operator
// can make is far above this.
bool sameSummedQuantity(double shares, double saved);

} // namespace dc
