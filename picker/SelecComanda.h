#pragma once

#include "platform/hostlib/HostHook.h"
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

// Shows the picker modally and returns when it closes. The dialog library installs the
// window; with none installed the picker closes at once, as if confirmed.
using PickerWindowHook = HostHook<void(TfrmSelecComanda& form)>;
extern PickerWindowHook showPickerModal;

} // namespace dc
