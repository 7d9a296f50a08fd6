#pragma once

#include "platform/hostlib/HostHook.h"

namespace dc {

class MemoryTable;

// Where the picker finds the split-bill screen's parameter table (branch and store): the
// screen's unit points it at its table; nullptr while there is none.
using ParameterTableSource = HostHook<const MemoryTable*()>;
extern ParameterTableSource splitScreenParameters;

} // namespace dc
