/*
 * Tests the message table and the message service. TMessages.Msg looks a key up among "key|text"
 * lines. Mensagem sends every argument to the current message service, which ScopedMessageService
 * or messageHook.install swaps, and returns that service's answer. MensagemMetodo shows a string
 * result as an error message and passes any other result through. ADOExceptionMessage turns an
 * exception into display text with passwords masked and a fixed sentence when the error has no
 * words.
 */
#include "platform/hostlib/Messages.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/hostlib/ErrorMessage.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/MessageService.h"
#include "tests/support/RecordingMessageService.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace dc {
namespace {

TEST(TMessages, FindsTheTextByTheWholeKeyBeforeTheFirstBar)
{
    TMessages table;
    // The literal is split after \x1F because a hex escape would otherwise swallow the C of
    // "CONTA". Only the first bar ends the key, and when a key appears twice the first line wins.
    table.Messages = {
        QStringLiteral("A|Texto A"),
        QStringLiteral("DIVIDIR\x1F"
                       "CONTA|Dividir|a conta"),
        QStringLiteral("VAZIO|"),
        QStringLiteral("sem separador"),
        QStringLiteral("A|Segunda linha da mesma chave"),
    };
    EXPECT_EQ(table.Msg(QStringLiteral("A")), QStringLiteral("Texto A"));
    EXPECT_EQ(table.Msg(QStringLiteral("DIVIDIR\x1F"
                                       "CONTA")),
              QStringLiteral("Dividir|a conta"));
    EXPECT_EQ(table.Msg(QStringLiteral("DIVIDIR")), QString()) << "a key prefix is not the key";
    EXPECT_EQ(table.Msg(QStringLiteral("sem separador")), QString());

    // contains tells a key with empty text apart from a missing key, although Msg gives an empty
    // string for both.
    EXPECT_TRUE(table.contains(QStringLiteral("VAZIO")));
    EXPECT_EQ(table.Msg(QStringLiteral("VAZIO")), QString());
    EXPECT_FALSE(table.contains(QStringLiteral("FALTANDO")));
    EXPECT_EQ(table.Msg(QStringLiteral("FALTANDO")), QString());
}

TEST(MessageService, ForwardsEveryArgumentAndAnswersFromTheScript)
{
    RecordingMessageService recorder;
    // The two scripted answers go to the first two calls, and the third call gets the default
    // answer.
    recorder.scriptAnswers({true, false});
    recorder.setDefaultAnswer(true);
    // The dataset is only passed on as a pointer and checked for identity.
    const int dataset = 0;
    {
        ScopedMessageService installed(recorder);
        EXPECT_TRUE(Mensagem(QStringLiteral("Confirma?"), QStringLiteral("a2"),
                             QStringLiteral("a3"), QStringLiteral("a4"), TTipoMsg::Pergunta,
                             QStringLiteral("a6"), QStringLiteral("a7"), 8, &dataset));
        EXPECT_FALSE(
            Mensagem(QStringLiteral("De novo?"), {}, {}, {}, TTipoMsg::Pergunta, {}, {}, 0));
        EXPECT_TRUE(
            Mensagem(QStringLiteral("Pronto."), {}, {}, {}, TTipoMsg::Informacao, {}, {}, 0));
    }
    ASSERT_EQ(recorder.calls().size(), 3);
    const MessageCall& first = recorder.calls().first();
    EXPECT_EQ(first.text, QStringLiteral("Confirma?"));
    EXPECT_EQ(first.argument2, QStringLiteral("a2"));
    EXPECT_EQ(first.argument3, QStringLiteral("a3"));
    EXPECT_EQ(first.argument4, QStringLiteral("a4"));
    EXPECT_EQ(first.kind, TTipoMsg::Pergunta);
    EXPECT_EQ(first.argument6, QStringLiteral("a6"));
    EXPECT_EQ(first.argument7, QStringLiteral("a7"));
    EXPECT_EQ(first.argument8, 8);
    EXPECT_EQ(first.dataset, &dataset);
    EXPECT_EQ(recorder.texts(), QStringList({"Confirma?", "De novo?", "Pronto."}));

    // After the scope ends the previous service takes the message; stderr is captured only to keep
    // the test output quiet.
    testing::internal::CaptureStderr();
    Mensagem(QStringLiteral("Depois."), {}, {}, {}, TTipoMsg::Informacao, {}, {}, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.calls().size(), 3) << "leaving the scope restores the previous service";
}

TEST(MessageService, HostKindsKeepTheirValues)
{
    // Pins the enum's numeric values, so renumbering TTipoMsg fails here.
    EXPECT_EQ(static_cast<int>(TTipoMsg::Pergunta), 1);
    EXPECT_EQ(static_cast<int>(TTipoMsg::Informacao), 3);
}

TEST(MessageService, DefaultWritesToStandardErrorAndSaysNoToQuestions)
{
    // An empty function brings back the default service for the whole process. That service prints
    // each text on its own line and answers false to a question and true to a notice.
    messageHook.install({});
    testing::internal::CaptureStderr();
    const bool question =
        Mensagem(QStringLiteral("Excluir o item?"), {}, {}, {}, TTipoMsg::Pergunta, {}, {}, 0);
    const bool notice =
        Mensagem(QStringLiteral("Conta dividida."), {}, {}, {}, TTipoMsg::Informacao, {}, {}, 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(question);
    EXPECT_TRUE(notice);
    EXPECT_EQ(printed, "Excluir o item?\nConta dividida.\n");
}

TEST(MensagemMetodo, ReportsAnErrorTextAndAnswersNull)
{
    RecordingMessageService recorder;
    ScopedMessageService installed(recorder);

    // A string result becomes "Erro em <method> (<unit>) com argumentos <args>:\n<text>", shown as
    // information with "N" in the third and fourth arguments. Null is returned so the caller gets
    // no value.
    const QVariant answer = MensagemMetodo(
        QVariant(QStringLiteral("Tabela bloqueada.")), true, 0, QStringLiteral("setDividirConta"),
        QStringLiteral("Srv_Vok00110"), QStringLiteral("0001, 0042"), QStringLiteral("a7"));
    EXPECT_TRUE(answer.isNull());
    ASSERT_EQ(recorder.calls().size(), 1);
    const MessageCall& call = recorder.calls().first();
    EXPECT_EQ(call.text, QStringLiteral("Erro em setDividirConta (Srv_Vok00110) com argumentos "
                                        "0001, 0042:\nTabela bloqueada."));
    EXPECT_EQ(call.kind, TTipoMsg::Informacao);
    EXPECT_EQ(call.argument3, QStringLiteral("N"));
    EXPECT_EQ(call.argument4, QStringLiteral("N"));
    EXPECT_EQ(call.argument7, QStringLiteral("a7"));

    // Without a unit or arguments, those parts and their wording are left out.
    MensagemMetodo(QVariant(QStringLiteral("Falhou.")), false, 0, QStringLiteral("getItens"), {},
                   {}, {});
    EXPECT_EQ(recorder.calls().last().text, QStringLiteral("Erro em getItens:\nFalhou."));
}

TEST(MensagemMetodo, PassesOtherResultsThroughSilently)
{
    RecordingMessageService recorder;
    ScopedMessageService installed(recorder);

    const QVariantList array = {QStringLiteral("texto dentro do array"), 2.5};
    // Only a plain string counts as an error text. A list holding a string, a null, a number and a
    // byte array all come back unchanged with nothing shown.
    const QVariant results[] = {QVariant(array), QVariant(), QVariant(42),
                                QVariant(QByteArray("bytes"))};
    for (const QVariant& result : results) {
        EXPECT_EQ(MensagemMetodo(result, true, 0, QStringLiteral("m"), QStringLiteral("u"), {}, {}),
                  result)
            << result.typeName();
    }
    EXPECT_TRUE(recorder.calls().isEmpty());
}

TEST(ADOExceptionMessage, GivesTheErrorTextWithoutPasswords)
{
    EXPECT_EQ(
        ADOExceptionMessage(DatabaseError(QStringLiteral("UNIQUE constraint failed")), nullptr, {}),
        QStringLiteral("UNIQUE constraint failed"));
    EXPECT_EQ(ADOExceptionMessage(std::runtime_error("Ação inválida"), nullptr, {}),
              QStringLiteral("Ação inválida"));

    // Masks both the Password= value and a PWD written with spaces and a quoted value that holds a
    // ';'. Other pairs such as Data Source stay readable.
    const DatabaseError quotingTheString(
        QStringLiteral("Login falhou: Provider=SQLOLEDB.1;User ID=sa;Password=segredo;Data "
                       "Source=srv; PWD = 'outro;x'"));
    const QString masked = ADOExceptionMessage(quotingTheString, nullptr, {});
    EXPECT_FALSE(masked.contains(QStringLiteral("segredo"))) << masked.toStdString();
    EXPECT_FALSE(masked.contains(QStringLiteral("outro"))) << masked.toStdString();
    EXPECT_TRUE(masked.contains(QStringLiteral("Data Source=srv"))) << masked.toStdString();

    Connection connection;
    connection.setConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;User ID=pdv;Password=Kx9-77"));
    // The password from the given connection's string is masked wherever it shows up in the
    // driver's own text, while the user name stays.
    const QString fromDriver = ADOExceptionMessage(
        std::runtime_error("login for pdv with Kx9-77 refused"), &connection, {});
    EXPECT_EQ(fromDriver, QStringLiteral("login for pdv with *** refused"));
}

TEST(ADOExceptionMessage, AShortPasswordNeverGarblesTheDigitsOfAMessage)
{
    Connection connection;
    // The password "00" is masked only as the Pwd value, so the "1002" in the message is left as
    // it is.
    connection.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Pwd=00"));
    const DatabaseError error(
        QStringLiteral("Comanda 1002 recusada pelo servidor (Provider=SQLOLEDB.1;Pwd=00)"));
    EXPECT_EQ(ADOExceptionMessage(error, &connection, {}),
              QStringLiteral("Comanda 1002 recusada pelo servidor (Provider=SQLOLEDB.1;Pwd=***)"));
}

TEST(ADOExceptionMessage, AFailureWithoutWordsStillGetsAText)
{
    // An empty or blank text gives a sentence chosen by the kind of error, and a plain exception
    // without text gets a general sentence.
    EXPECT_EQ(ADOExceptionMessage(DatabaseError(QString()), nullptr, QString()),
              wordlessFailureText(ModuleError::Kind::Database));
    EXPECT_EQ(ADOExceptionMessage(ModuleError(ModuleError::Kind::BadPacket, QStringLiteral(" ")),
                                  nullptr, QString()),
              QStringLiteral("Os dados recebidos estão incompletos."));
    EXPECT_EQ(ADOExceptionMessage(std::runtime_error(""), nullptr, QString()),
              QStringLiteral("Erro inesperado sem descrição."));
}

} // namespace
} // namespace dc
