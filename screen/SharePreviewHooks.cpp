#include "screen/SharePreviewHooks.h"

namespace dc {

constinit ComandaAmountsHook pickerComandaAmounts{[](int) { return QList<double>(); }};

} // namespace dc
