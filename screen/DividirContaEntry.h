#pragma once

#include "shared/DividirContaExport.h"

#include <QVariant>

namespace dc {

// The package's entry: builds the split-bill screen for one comanda, starts it, shows it
// modally (showModalHook) and destroys it, in every case, before returning.
//   items      the comanda's items as the items lookup delivers them (a data packet);
//   arguments  a list read as text by position: 0 the comanda number text for the position
//              lookup, 1 the comanda's label, 2 the split mode ("1" comandas, "2" positions);
//              further elements are ignored.
// Answers true when the screen was shown and closed, false when an error stopped the call;
// the error's text has then been shown as a notice.
DIVIDIRCONTA_EXPORT bool DividirConta(const QVariant& items, const QVariant& arguments);

} // namespace dc
