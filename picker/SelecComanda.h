#pragma once

#include "platform/hostlib/HostHooks.h"
#include "shared/DividirContaExport.h"

#include <QString>
#include <QVariant>

namespace dc {

class TfrmSelecComanda;

// The picker of this call; exists only while SelecComanda runs.
extern DIVIDIRCONTA_EXPORT TfrmSelecComanda* frmSelecComanda;

// Lets the operator choose the comandas that share a split, the main comanda (`label`) first
// on the list. Answers the chosen comandas as a data packet (main comanda included), or null
// when the operator gave up or the picker failed (its text then shown as a notice).
DIVIDIRCONTA_EXPORT QVariant SelecComanda(const QString& label);

// showPickerModal (HostHooks.h) shows the picker modally.

} // namespace dc
