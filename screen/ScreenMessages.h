#pragma once

#include "platform/hostlib/Messages.h"

#include <QString>

namespace dc {

// Keys of the split-bill screen's message table msgPadrao.
namespace msgkey {
inline const QString PROD_INF = QStringLiteral("PROD_INF");
inline const QString POS_INF = QStringLiteral("POS_INF");
inline const QString CONTA_RECEB = QStringLiteral("CONTA_RECEB");
inline const QString DIVISAO_INV = QStringLiteral("DIVISAO_INV");
inline const QString CMD_INF = QStringLiteral("CMD_INF");
inline const QString CANC_CMD_ORIG = QStringLiteral("CANC_CMD_ORIG");
inline const QString CONF_DIV_PROMO = QStringLiteral("CONF_DIV_PROMO");
inline const QString DIV_CONTA = QStringLiteral("DIV_CONTA");
// The people-count prompt: the host's table keeps this key with the unit separator 0x1F
// between "INF_QTD" and "_DIV", and the keypad asks for it the same way.
inline const QString INF_QTD_DIV = QStringLiteral("INF_QTD\x1F_DIV");
inline const QString QTD_DEVE = QStringLiteral("QTD_DEVE");
inline const QString QTD_INV = QStringLiteral("QTD_INV");
} // namespace msgkey

// The eleven lines of msgPadrao, "key|text", in the order the screen declares them.
TMessages splitScreenMessages();

} // namespace dc
