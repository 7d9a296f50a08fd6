#include "picker/PickerParameters.h"

namespace dc {

ParameterTableSource splitScreenParameters{[]() -> const MemoryTable* { return nullptr; }};

} // namespace dc
