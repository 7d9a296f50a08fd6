#pragma once

// How the split-bill screen lends its preview to the windows it opens, for the length of the
// call that opens them: the picker asks what each listed comanda would receive. With no
// screen behind it the hook answers nothing and the picker shows no amounts. (The keypad's
// hook is the platform's, platform/keypad/KeypadShareLine.h: a host's keypad knows no screen.)

#include "platform/hostlib/HostHook.h"

#include <QList>

namespace dc {

// What each of `comandas` target comandas, in the picker's row order, would receive from the
// marked items; empty when nobody is asking.
using ComandaAmountsHook = HostHook<QList<double>(int comandas)>;
extern ComandaAmountsHook pickerComandaAmounts;

} // namespace dc
