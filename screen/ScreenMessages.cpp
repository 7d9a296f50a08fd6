/*
 * Fills a TMessages with the split-bill screen's notices, questions and keypad prompts. Each line
 * is a msgkey constant, a bar, then the Portuguese text that the screen looks up by that key
 * through Msg.
 */
#include "screen/ScreenMessages.h"

namespace dc {

TMessages splitScreenMessages()
{
    const QString bar = QStringLiteral("|");
    TMessages messages;
    // The DIVISAO_INV text keeps a literal %s, which sendSplit replaces with the refused products
    // by text replacement, not through arg.
    messages.Messages = {
        msgkey::PROD_INF + bar + QStringLiteral("Selecione ao menos um produto."),
        msgkey::POS_INF + bar + QStringLiteral("Selecione ao menos duas posições."),
        msgkey::CONTA_RECEB + bar +
            QStringLiteral("Operação bloqueada! Ao menos uma conta já foi recebida."),
        msgkey::DIVISAO_INV + bar +
            QStringLiteral("Não foi possível dividir os seguintes produtos, pois os valores "
                           "finais serão menores ou iguais a zero: %s"),
        msgkey::CMD_INF + bar + QStringLiteral("Selecione ao menos uma comanda."),
        msgkey::CANC_CMD_ORIG + bar +
            QStringLiteral(
                "Operação bloqueada! O cancelamento deve ser feito pela comanda de origem."),
        msgkey::CONF_DIV_PROMO + bar +
            QStringLiteral("Atenção. Todos os produtos da promoção combinada serão divididos. "
                           "Confirma a operação?"),
        msgkey::DIV_CONTA + bar + QStringLiteral("Dividir Conta"),
        msgkey::INF_QTD_DIV + bar + QStringLiteral("Informe a quantidade de pessoas."),
        msgkey::QTD_DEVE + bar + QStringLiteral("Quantidade de pessoas deve ser informada."),
        msgkey::QTD_INV + bar +
            QStringLiteral("Quantidade de pessoas informada deve ser maior que 1."),
    };
    return messages;
}

} // namespace dc
