#include "platform/hostlib/MessageService.h"

#include <QMetaType>

#include <atomic>
#include <cstdio>

namespace dc {

namespace {

class StandardErrorMessageService final : public MessageService
{
public:
    bool show(const MessageCall& call) override
    {
        std::fprintf(stderr, "%s\n", call.text.toUtf8().constData());
        std::fflush(stderr);
        // Nobody can answer a question here, so the cautious answer is "no".
        return call.kind != TTipoMsg::Pergunta;
    }
};

StandardErrorMessageService defaultService;
std::atomic<MessageService*> installedService{nullptr};

} // namespace

void setMessageService(MessageService* service)
{
    installedService.store(service);
}

MessageService& messageService()
{
    MessageService* service = installedService.load();
    return service ? *service : defaultService;
}

ScopedMessageService::ScopedMessageService(MessageService& service)
    : m_previous(installedService.exchange(&service))
{}

ScopedMessageService::~ScopedMessageService()
{
    installedService.store(m_previous);
}

bool Mensagem(const QString& text, const QString& a2, const QString& a3, const QString& a4,
              TTipoMsg kind, const QString& a6, const QString& a7, int a8, const void* dataset)
{
    return messageService().show(MessageCall{text, a2, a3, a4, kind, a6, a7, a8, dataset});
}

QString methodErrorText(const QString& errorText, const QString& method, const QString& unit,
                        const QString& args)
{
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
    return QVariant();
}

} // namespace dc
