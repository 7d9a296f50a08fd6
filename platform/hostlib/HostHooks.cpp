#include "platform/hostlib/HostHooks.h"

#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ProgramInfo.h"

namespace dc {

// messageHook is defined beside Mensagem, whose fallback it holds.
constinit KeypadHook TecladoNumerico{cancelledKeypad};
constinit ProgramPathHook programPathHook{processFilePath};
constinit ConnectionStringHook connectionStringHook{connectionStringFromSettings};
constinit ComandaPickerHook comandaPickerHook{[](const QString&) { return QVariant(); }};

} // namespace dc
