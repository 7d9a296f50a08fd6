#pragma once

#include "platform/hostlib/HostHook.h"

#include <QString>
#include <QVariant>

namespace dc {

// Kinds of message the host can show; the values are the host's own.
enum class TTipoMsg
{
    Pergunta = 1,  // a yes/no question
    Informacao = 3 // a notice
};

// One call of Mensagem with all its arguments. The host gives the middle arguments no names
// we rely on, so they keep their positions.
struct MessageCall
{
    QString text;
    QString argument2;
    QString argument3;
    QString argument4;
    TTipoMsg kind = TTipoMsg::Informacao;
    QString argument6;
    QString argument7;
    int argument8 = 0;
    const void* dataset = nullptr;
};

// Shows messages. Replaced by a window in the screens and by RecordingMessageService in tests.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // Returns the answer to a question (true = yes); for a notice, whether it was shown.
    virtual bool show(const MessageCall& call) = 0;
};

// Messages are replaced in one way, through messageHook (HostHooks.h). A MessageService takes
// part as the function this makes, which forwards every call to it (the caller keeps the
// service alive while it is installed):
//     messageHook.install(showingWith(service));   for the rest of the process
//     messageHook.install({});                     the default again (stderr, "no" to questions)
//     ScopedMessageService shown(service);         for one scope
HostHook<bool(const MessageCall&)>::Function showingWith(MessageService& service);

// messageHook's scoped replacement by a service.
class ScopedMessageService : public HostHook<bool(const MessageCall&)>::Scoped
{
public:
    explicit ScopedMessageService(MessageService& service);
};

bool Mensagem(const QString& text, const QString& a2, const QString& a3, const QString& a4,
              TTipoMsg kind, const QString& a6, const QString& a7, int a8,
              const void* dataset = nullptr);

// Checks what a service method answered. A QString there is an error text in place of a packet
// or an array: it is shown as a notice naming the method, unit and arguments (Mensagem with
// a3 = a4 = "N" and a7 passed on) and a null QVariant is returned. Anything else comes back
// unchanged. a2 and a3 are accepted for the host's signature.
QVariant MensagemMetodo(const QVariant& serviceResult, bool a2, int a3, const QString& method,
                        const QString& unit, const QString& args, const QString& a7);

// The notice text MensagemMetodo shows for an error answer.
QString methodErrorText(const QString& errorText, const QString& method, const QString& unit,
                        const QString& args);

} // namespace dc
