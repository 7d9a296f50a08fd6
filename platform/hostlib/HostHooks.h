#pragma once

// The parts of the module that the host program provides, in one place. Each has a fallback
// that needs no display, so the service and the tests run anywhere; the package installs
// the real windows when it is loaded, and a test replaces a part for one scope:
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

} // namespace dc
