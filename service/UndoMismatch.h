#pragma once

#include "service/ShareOrigin.h"

#include <QList>
#include <QString>

#include <optional>

namespace dc {

// One source item whose shares no longer add up to its saved row.
struct ItemMismatch
{
    QString item;        // the source item's NRPRODCOMVEN in the comanda it was split in
    QString fromComanda; // for shares another comanda sent here: its label (or number)
    double shares = 0;   // summed quantity of its shares
    double saved = 0;    // summed quantity of its saved rows
    bool savedRow = false;
};

// What a whole-comanda undo of one kind compares, item by item.
struct UndoMismatch
{
    double shares = 0; // the quantities the undo's own check sums
    double saved = 0;
    QList<ItemMismatch> items; // the items that differ, in item order
};

// Reads, without writing anything, why an undo of `origin`'s kind of comanda NRCOMANDA would
// be refused, with the kind rules of the undo itself: shares by positions belong to their
// NRPRODORIG, shares by comandas to NRCOMANDAORI/NRPRODCOMORI, and on a comanda that holds
// both kinds each undo weighs only its own. Runs on the service's connection after a refused
// undo; it only helps the operator read the refusal, so a failure answers nothing.
std::optional<UndoMismatch> getUndoMismatch(ShareOrigin origin, const QString& CDFILIAL,
                                            const QString& NRVENDAREST, const QString& NRCOMANDA);

} // namespace dc
