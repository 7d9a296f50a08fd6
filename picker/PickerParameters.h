#pragma once

#include "platform/hostlib/HostHook.h"

namespace dc {

class MemoryTable;

// Where the picker finds the split-bill screen's parameter table (branch and store): the
// open screen's cdsParametrosPim, or nullptr while no screen is open. Tests point it at a
// table of their own.
using ParameterTableSource = HostHook<const MemoryTable*()>;
extern ParameterTableSource splitScreenParameters;

} // namespace dc
