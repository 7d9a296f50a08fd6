/*
 * Routes every message through messageHook. With nothing installed, the text goes to stderr.
 * showingWith adapts a MessageService to the hook, and Mensagem packs its positional arguments
 * into one MessageCall. MensagemMetodo checks a service method's answer and turns an error text
 * into a notice that names the method.
 */
#include "platform/hostlib/MessageService.h"

#include "platform/hostlib/HostHooks.h"

#include <QMetaType>

#include <cstdio>

namespace dc {

namespace {

bool showOnStandardError(const MessageCall& call)
{
    std::fprintf(stderr, "%s\n", call.text.toUtf8().constData());
    std::fflush(stderr);
    // Nobody can answer a question here, so the cautious answer is "no".
    return call.kind != TTipoMsg::Pergunta;
}

} // namespace

constinit MessageHook messageHook{showOnStandardError};

MessageHook::Function showingWith(MessageService& service)
{
    // The service is captured by reference, so it must outlive the install or the
    // ScopedMessageService that uses this function.
    return [&service](const MessageCall& call) { return service.show(call); };
}

ScopedMessageService::ScopedMessageService(MessageService& service)
    : MessageHook::Scoped(messageHook, showingWith(service))
{}

bool Mensagem(const QString& text, const QString& a2, const QString& a3, const QString& a4,
              TTipoMsg kind, const QString& a6, const QString& a7, int a8, const void* dataset)
{
    return messageHook(MessageCall{text, a2, a3, a4, kind, a6, a7, a8, dataset});
}

QString methodErrorText(const QString& errorText, const QString& method, const QString& unit,
                        const QString& args)
{
    // With method "Abrir", unit "uDados" and no arguments, the heading is "Erro em Abrir
    // (uDados):" followed by a line break and the error text.
    QString where = QStringLiteral("Erro em %1").arg(method);
    if (!unit.isEmpty())
        where += QStringLiteral(" (%1)").arg(unit);
    if (!args.isEmpty())
        where += QStringLiteral(" com argumentos %1").arg(args);
    return where + QStringLiteral(":\n") + errorText;
}

QVariant MensagemMetodo(const QVariant& serviceResult, bool a2, int a3, const QString& method,
                        const QString& unit, const QString& args, const QString& a7)
{
    Q_UNUSED(a2)
    Q_UNUSED(a3)
    if (serviceResult.metaType().id() != QMetaType::QString)
        return serviceResult;
    Mensagem(methodErrorText(serviceResult.toString(), method, unit, args), QString(),
             QStringLiteral("N"), QStringLiteral("N"), TTipoMsg::Informacao, QString(), a7, 0);
    // The null result tells the caller that the answer carried no data after the notice was shown.
    return QVariant();
}

} // namespace dc
