#pragma once

#include "shared/DividirContaExport.h"
#include "shared/FieldDef.h"

#include <QString>
#include <QVariant>

namespace dc {

// Highest position number of the tables of every comanda of the branch whose number
// occurs in `comandas`; "" when none matches; the error text on failure.
DIVIDIRCONTA_EXPORT QString getNrPosMesa(const QString& CDFILIAL, const QString& comandas);

// Comandas of the branch and store labelled DSCOMANDA that may receive a split, as a data
// packet (DSCOMANDA, NRCOMANDA, CDFILIAL, NRVENDAREST); the error text on failure.
DIVIDIRCONTA_EXPORT QVariant getValComanda(const QString& CDFILIAL, const QString& CDLOJA,
                                           const QString& DSCOMANDA);

// True while rows moved out of this comanda by a split into comandas still exist anywhere
// in the branch; false otherwise and on failure.
DIVIDIRCONTA_EXPORT QVariant Vd_ComandaOrigem(const QString& CDFILIAL, const QString& NRCOMANDA);

// Fields of the getValComanda packet, in order.
FieldList comandaLookupFields();

} // namespace dc
