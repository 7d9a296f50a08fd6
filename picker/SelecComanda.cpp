/*
 * Runs one comanda picker from start to finish. It builds the form, publishes it through
 * frmSelecComanda while it lives, and lets InicializaForm load the main comanda. It then shows the
 * form through the showPickerModal hook and answers the comanda table's data packet.
 */
#include "picker/SelecComanda.h"

#include "picker/TfrmSelecComanda.h"
#include "platform/errors/ModuleError.h"

#include <memory>

namespace dc {

TfrmSelecComanda* frmSelecComanda = nullptr;
// Does nothing until a window installs itself, so with no window the call answers whatever
// InicializaForm loaded.
constinit PickerWindowHook showPickerModal{[](TfrmSelecComanda&) {}};

QVariant SelecComanda(const QString& label)
{
    std::unique_ptr<TfrmSelecComanda> form;
    QVariant result;
    try {
        form = std::make_unique<TfrmSelecComanda>();
        frmSelecComanda = form.get();
        form->lblCmdPrincipal = label;
        form->InicializaForm();
        showPickerModal(*form);
        result = form->cdsComandas.data();
    } catch (const std::exception& error) {
        pickerNotice(errorTextOf(error));
        result = QVariant();
    }
    // Cleared on both paths while the form still exists, before the unique_ptr destroys it at
    // return.
    frmSelecComanda = nullptr;
    return result;
}

} // namespace dc
