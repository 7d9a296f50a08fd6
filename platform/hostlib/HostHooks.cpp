#include "platform/hostlib/HostHooks.h"

#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ProgramInfo.h"

namespace dc {

// messageHook is defined beside Mensagem, whose fallback it holds.
KeypadHook TecladoNumerico{cancelledKeypad};
ProgramPathHook programPathHook{processFilePath};
ConnectionStringHook connectionStringHook{connectionStringFromSettings};
ComandaPickerHook comandaPickerHook{[](const QString&) { return QVariant(); }};

} // namespace dc
