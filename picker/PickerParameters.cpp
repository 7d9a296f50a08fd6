/*
 * Points the picker at the split-bill screen's parameter table, or answers null while that screen
 * does not exist.
 */
#include "picker/PickerParameters.h"

#include "screen/TfrmDividirConta.h"

namespace dc {

constinit ParameterTableSource splitScreenParameters{[]() -> const MemoryTable* {
    return frmDividirConta != nullptr ? &frmDividirConta->cdsParametrosPim : nullptr;
}};

} // namespace dc
