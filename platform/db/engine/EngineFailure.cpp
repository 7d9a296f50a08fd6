/*
 * Builds the Portuguese text the operator reads when an engine fails. failureText asks sentence()
 * for the fixed sentence of a failure kind at a moment. A lost connection is routed to
 * connectionLostSentence, and a lost or timed-out commit gets the unknown-outcome text.
 * failureText then adds the driver's text in parentheses, or returns the driver's text alone when
 * the kind has no sentence. The lock and commit texts are exported so every engine words them the
 * same way.
 */
#include "EngineFailure.h"

namespace dc {

QString lockTimedOutText()
{
    return QStringLiteral("O banco de dados está em uso por outro terminal e o tempo de espera se "
                          "esgotou; a operação foi cancelada. Tente novamente.");
}

QString deadlockText()
{
    return QStringLiteral("Outro terminal alterou os mesmos registros ao mesmo tempo; a operação "
                          "foi cancelada. Tente novamente.");
}

QString commitOutcomeUnknownText()
{
    return QStringLiteral(
        "não foi possível confirmar se a divisão foi gravada; atualize a comanda");
}

namespace {

QString connectionLostSentence(FailureMoment moment)
{
    switch (moment) {
    case FailureMoment::Opening:
        return QStringLiteral("A conexão com o banco de dados caiu enquanto era aberta.");
    case FailureMoment::OutsideTransaction:
        return QStringLiteral("A conexão com o banco de dados caiu.");
    case FailureMoment::InsideTransaction:
        // The server rolls back a transaction whose connection is gone.
        return QStringLiteral("A conexão com o banco de dados caiu durante a operação; nada foi "
                              "gravado.");
    case FailureMoment::Committing:
        break;
    }
    // sentence() answers a lost connection while committing before it calls here, so this return
    // only keeps the switch complete.
    return commitOutcomeUnknownText();
}

QString sentence(FailureKind kind, FailureMoment moment)
{
    // A commit whose answer never came may have been carried out or not.
    const bool unknownOutcome =
        moment == FailureMoment::Committing &&
        (kind == FailureKind::ConnectionLost || kind == FailureKind::TimedOut);
    if (unknownOutcome)
        return commitOutcomeUnknownText();
    switch (kind) {
    case FailureKind::Refused:
        return QStringLiteral("O servidor de banco de dados não atendeu: verifique se ele está em "
                              "funcionamento e o endereço e a porta da conexão.");
    case FailureKind::Authentication:
        return QStringLiteral("O servidor de banco de dados não aceitou o usuário ou a senha da "
                              "conexão.");
    case FailureKind::UnknownDatabase:
        return QStringLiteral("O banco de dados da conexão não existe no servidor.");
    case FailureKind::TimedOut:
        return QStringLiteral("O servidor de banco de dados não respondeu a tempo.");
    case FailureKind::ConnectionLost:
        return connectionLostSentence(moment);
    case FailureKind::LockTimedOut:
        return lockTimedOutText();
    case FailureKind::Deadlock:
        return deadlockText();
    case FailureKind::Other:
        break;
    }
    // Other has no sentence of its own; failureText reads the empty result as "use the driver's
    // text alone".
    return QString();
}

} // namespace

QString failureText(FailureKind kind, FailureMoment moment, const QString& driverText)
{
    QString said = sentence(kind, moment);
    // A driver's text of several lines reads as one after a sentence ("server closed the
    // connection unexpectedly\n\tThis probably means ...").
    const QString detail = said.isEmpty() ? driverText.trimmed() : driverText.simplified();
    // The lock texts stand alone: they tell the operator all there is to do.
    if (kind == FailureKind::LockTimedOut || kind == FailureKind::Deadlock)
        return said;
    // With no sentence, the driver's text is kept only trimmed, so its line breaks stay. An empty
    // driver text gets a generic sentence instead, so the result is never empty.
    if (said.isEmpty()) {
        return detail.isEmpty()
                   ? QStringLiteral("O banco de dados recusou a operação sem dizer o motivo.")
                   : detail;
    }
    // Example: Refused with the driver text "Connection refused\n\tIs the server running" gives
    // the Refused sentence followed by " (Connection refused Is the server running)".
    return detail.isEmpty() ? said : said + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace dc
