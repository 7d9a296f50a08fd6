#pragma once

// splitScreenParameters: where the picker finds the split-bill screen's parameter table.
#include "platform/hostlib/HostHooks.h"
