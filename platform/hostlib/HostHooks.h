#pragma once

// The parts of the module that the host program or a window library provides, in one place: every
// HostHook of the module is declared here (the screen's and the picker's are defined beside the
// logic they serve). Each has a fallback that needs no display, so the service and the tests run
// anywhere; the package installs the real windows when it is loaded, and a test replaces a part
// for one scope:
//
//     RecordingMessageService messages;
//     ScopedMessageService shown(messages);
//     HostHook<...>::Scoped keypad(TecladoNumerico, [](QString& value, ...) { ... });

#include "platform/hostlib/HostHook.h"
#include "platform/hostlib/MessageService.h"
#include "platform/keypad/TecladoNumerico.h"

#include <QString>
#include <QVariant>

namespace dc {

class MemoryTable;
class TfrmDividirConta;
class TfrmSelecComanda;
enum class ScreenCursor; // screen/ScreenHooks.h

// Messages: Mensagem shows every notice and question through this hook. The fallback writes
// the text to stderr, answers "no" to a question and "shown" to a notice.
using MessageHook = HostHook<bool(const MessageCall&)>;
extern MessageHook messageHook;

// The host's numeric keypad, a procedure variable. The fallback leaves the value alone and
// answers false, as if the operator cancelled.
using KeypadHook = HostHook<bool(QString& value, const QString& title, const QString& prompt,
                                 const QString& requiredMessage, int kind, int a6, int a7, int a8,
                                 const QString& a9, const QString& a10)>;
extern KeypadHook TecladoNumerico;

// The running program's file path. The fallback asks QCoreApplication when an application
// object exists, else reads /proc/self/exe.
using ProgramPathHook = HostHook<QString()>;
extern ProgramPathHook programPathHook;

// The connection string for a connection key ("212" or ""). The fallback looks in the
// environment, then the file beside the program, then uses the embedded database there.
using ConnectionStringHook = HostHook<QString(const QString& code)>;
extern ConnectionStringHook connectionStringHook;

// The comanda picker as the split screen sees it: given the main comanda's label, the chosen
// comandas as a data packet, or a null QVariant when the operator gave up. The fallback,
// with no window to show, answers null.
using ComandaPickerHook = HostHook<QVariant(const QString& mainLabel)>;
extern ComandaPickerHook comandaPickerHook;

// The host's mouse cursor over the split-bill screen (screen/ScreenHooks.cpp). The fallback leaves
// it alone.
using ScreenCursorHook = HostHook<void(ScreenCursor)>;
extern ScreenCursorHook screenCursorHook;

// Shows the split-bill screen modally and returns when it has closed; the window's close event
// calls FormClose. The window must be gone when the hook returns: the caller destroys the screen
// right after. The fallback, with no window, returns at once as if the operator had closed the
// screen (screen/ScreenHooks.cpp).
using ShowModalHook = HostHook<void(TfrmDividirConta&)>;
extern ShowModalHook showModalHook;

// Where the picker finds the split-bill screen's parameter table (branch and store): the open
// screen's cdsParametrosPim, or nullptr while no screen is open. Tests point it at a table of
// their own (picker/).
using ParameterTableSource = HostHook<const MemoryTable*()>;
extern ParameterTableSource splitScreenParameters;

// Shows the picker modally and returns when it closes. The dialog library installs the window;
// with none installed the picker closes at once, as if confirmed (picker/SelecComanda.cpp).
using PickerWindowHook = HostHook<void(TfrmSelecComanda& form)>;
extern PickerWindowHook showPickerModal;

} // namespace dc
