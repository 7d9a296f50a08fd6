/*
 * Screen tests of the split-bill form's confirm button in two modes: by positions (start("2"), and
 * any other mode except "1") and by comandas (start("1")), where a keypad asks for the number of
 * people. Each test marks items or positions, runs the handler, and checks the messages shown, the
 * rows written, and the form's datasets and undo button. Database failures come from
 * fault::failExecution, which each test disarms right after the run, before any further assertion
 * can stop the test.
 */
#include "platform/db/FaultInjection.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

// Texts the screen shows, compared exactly, so accents and punctuation must match.
const QString ProdInf = QStringLiteral("Selecione ao menos um produto.");
const QString PosInf = QStringLiteral("Selecione ao menos duas posições.");
const QString QtdInv = QStringLiteral("Quantidade de pessoas informada deve ser maior que 1.");
const QString PromoQuestion = QStringLiteral(
    "Atenção. Todos os produtos da promoção combinada serão divididos. Confirma a operação?");

// A keypad that types `text` and confirms, counting its calls.
struct Keypad
{
    QString text;
    bool confirm = true;
    int calls = 0;
    QStringList shown; // title, prompt, required-entry message, kind
    // The lambda captures this, so the Keypad must outlive the hook that holds it. It writes text
    // into value, records its arguments, and returns confirm as the operator's choice. The unnamed
    // arguments are ignored.
    KeypadHook::Function function()
    {
        return [this](QString& value, const QString& title, const QString& prompt,
                      const QString& required, int kind, int, int, int, const QString&,
                      const QString&) {
            ++calls;
            shown = {title, prompt, required, QString::number(kind)};
            value = text;
            return confirm;
        };
    }
};

// The positions fixture adds only a helper that toggles each position in turn.
class ConfirmByPositions : public ScreenTest
{
protected:
    void chosePositions(const QStringList& chosen)
    {
        for (const QString& p : chosen)
            togglePosition(p);
    }
};

TEST_F(ConfirmByPositions, SplitsMarkedItemsRefreshesTheListAndEnablesUndo)
{
    // Undo starts disabled, because nothing has been split yet.
    TfrmDividirConta& form = start("2");
    EXPECT_FALSE(form.sbtCancelarEnabled());
    toggleItem("000001");
    chosePositions({"01", "03"});

    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(storedItems("0000000101").mid(0, 2),
              (QStringList{"000002|0000000002|3|02|N", "000003|0000000003|2|01|N"}));
    // Item 000001 split between positions 01 and 03 becomes two shares of 0.5 each, one per chosen
    // position.
    EXPECT_EQ(rows("SELECT QTPRODCOMVEN, NRLUGARMESA FROM ITCOMANDAVEN WHERE NRCOMANDA = "
                   "'0000000101' AND NRPRODORIG = '000001' ORDER BY NRLUGARMESA"),
              (QStringList{"0.5|01", "0.5|03"}));
    // The list held seven items (see itemNumbers below), so dropping one and adding two shares
    // gives eight.
    EXPECT_EQ(form.cdsItProdVend.recordCount(), 8) << "000001 replaced by two shares";
    EXPECT_FALSE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000001"));
    // All item marks are cleared after the reload.
    EXPECT_EQ(itemMarks(), "N|N|N|N|N|N|N|N");
    EXPECT_TRUE(form.sbtCancelarEnabled());
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);
    EXPECT_EQ(form.nrProdMarcados, 1) << "the counter is not recounted after the reload";
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "S|N|S|N") << "position marks stay";

    // And back.
    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_TRUE(messages.calls().isEmpty());
    // Undo restores the original seven items and disables the button again.
    EXPECT_EQ(itemNumbers(), "000001|000002|000003|000004|000005|000006|000009");
    EXPECT_FALSE(form.sbtCancelarEnabled());
}

TEST_F(ConfirmByPositions, RefusesWithFewerThanTwoPositionsOrNoItem)
{
    TfrmDividirConta& form = start("2");
    const QString before = snapshot();
    toggleItem("000001");
    togglePosition("02");
    // With a single position the handler refuses with PosInf. It must still remove the filter on
    // cdsPosicao and keep the operator's position marks.
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(messages.texts(), QStringList{PosInf});
    EXPECT_FALSE(form.cdsPosicao.isFiltered());
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|S|N|N");

    messages.clear();
    toggleItem("000001"); // unmarked again
    // Positions 02 and 03 now make two, so the refusal comes from having no item marked.
    togglePosition("03");
    run(&TfrmDividirConta::sbtConfirmarClick);
    EXPECT_EQ(messages.texts(), QStringList{ProdInf});
    EXPECT_EQ(snapshot(), before) << "nothing was sent";
}

TEST_F(ConfirmByPositions, AnyModeButComandasFollowsThePositionRules)
{
    // Mode "9" is not the comandas mode, so with no position marked it refuses for positions.
    start("9");
    toggleItem("000001");
    run(&TfrmDividirConta::sbtConfirmarClick);
    EXPECT_EQ(messages.texts(), QStringList{PosInf});
}

TEST_F(ConfirmByPositions, CombinedPromotionAnsweredNoSendsNothing)
{
    TfrmDividirConta& form = start("2");
    const QString before = snapshot();
    toggleItem("000005");
    chosePositions({"01", "02"});
    messages.scriptAnswers({false});
    run(&TfrmDividirConta::sbtConfirmarClick);

    // Exactly one message, the promotion question, comes before anything is sent.
    ASSERT_EQ(messages.calls().size(), 1);
    const MessageCall& question = messages.calls().first();
    EXPECT_EQ(question.text, PromoQuestion);
    EXPECT_EQ(question.kind, TTipoMsg::Pergunta);
    EXPECT_EQ(question.argument3, "N");
    EXPECT_EQ(question.argument4, "S");
    EXPECT_EQ(snapshot(), before);
    // After the "no" answer, only 000005 stays marked; none of the promotion's other items are
    // left marked.
    EXPECT_EQ(itemMarks(), "N|N|N|N|S|N|N") << "only the operator's mark";
    EXPECT_FALSE(form.cdsItProdVendAux.isFiltered());
}

TEST_F(ConfirmByPositions, CombinedPromotionAnsweredYesSplitsTheWholePromotion)
{
    start("2");
    // Marking 000006 and answering yes splits 000005 as well, as the query checks, so the two
    // share a combined promotion.
    toggleItem("000006");
    chosePositions({"01", "02"});
    messages.scriptAnswers({true});
    run(&TfrmDividirConta::sbtConfirmarClick);
    EXPECT_EQ(messages.texts(), QStringList{PromoQuestion});
    EXPECT_EQ(rows("SELECT DISTINCT NRPRODORIG FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' "
                   "AND IDDIVIDECONTA = 'S' ORDER BY 1"),
              (QStringList{"000005", "000006"}));
}

TEST_F(ConfirmByPositions, APromotionCodeWithAQuoteNeitherBreaksNorWidensTheFilter)
{
    // Items 000010 and 000011 share the code 1'2 (the quote doubled in the SQL), and 000012 has 1.
    // Only the first two may be split, so the filter must match the quoted value exactly.
    for (const char* number : {"000010", "000011", "000012"})
        exec(itemInsert("0000000001", "0000000101", ItemSpec{number, 1, 10}));
    exec("UPDATE ITCOMANDAVEN SET NRSEQPRODCOM = '1''2' WHERE NRPRODCOMVEN IN ('000010', "
         "'000011') AND NRCOMANDA = '0000000101'");
    exec("UPDATE ITCOMANDAVEN SET NRSEQPRODCOM = '1' WHERE NRPRODCOMVEN = '000012' AND "
         "NRCOMANDA = '0000000101'");
    start("2");
    toggleItem("000010");
    chosePositions({"01", "02"});
    messages.scriptAnswers({true});
    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(messages.texts(), QStringList{PromoQuestion});
    EXPECT_EQ(rows("SELECT DISTINCT NRPRODORIG FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' "
                   "AND IDDIVIDECONTA = 'S' ORDER BY 1"),
              (QStringList{"000010", "000011"}));
}

TEST_F(ConfirmByPositions, RefusedProductsAreListedAfterTheListIsReplaced)
{
    // 0.01 in two shares of 0.005 each: no share keeps a positive value.
    exec(itemInsert("0000000001", "0000000101", ItemSpec{"000010", 1, 0.01}));
    TfrmDividirConta& form = start("2");
    toggleItem("000010");
    // 000003 is marked alongside and splits normally. The notice lists only the refused product,
    // as "code - name" between \r separators.
    toggleItem("000003");
    chosePositions({"01", "02"});
    run(&TfrmDividirConta::sbtConfirmarClick);
    EXPECT_EQ(messages.texts(),
              QStringList{"Não foi possível dividir os seguintes produtos, pois os valores "
                          "finais serão menores ou iguais a zero: \r\r1001 - Picanha na chapa\r"});
    EXPECT_TRUE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000010")) << "put back whole";
    EXPECT_FALSE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000003")) << "split";
    EXPECT_TRUE(form.sbtCancelarEnabled());
}

TEST_F(ConfirmByPositions, AFailedSplitIsReportedAndChangesNothingOnTheScreen)
{
    TfrmDividirConta& form = start("2");
    toggleItem("000001");
    chosePositions({"01", "02"});
    const QString before = snapshot();
    fault::failExecution(3);
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
    fault::disarm();
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith("Erro em setDividirConta (Cli_Vok00110):\n"))
        << messages.texts().first().toStdString();
    // The screen is unchanged, the marks stay as the operator set them, and undo stays disabled,
    // so the failed split left nothing behind.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(itemNumbers(), "000001|000002|000003|000004|000005|000006|000009");
    EXPECT_EQ(itemMarks(), "S|N|N|N|N|N|N");
    EXPECT_FALSE(form.sbtCancelarEnabled());
}

TEST_F(ConfirmByPositions, AListThatCannotBeReadAfterTheSplitIsReportedWithTheDatabaseText)
{
    // The same split once to count its statements (the split's last one reads the comanda
    // again; the screen then reads its shares' labels), then undone, and a fresh screen for
    // the split whose reading fails.
    start("2");
    toggleItem("000001");
    chosePositions({"01", "02"});
    fault::resetCount();
    ASSERT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    // One less than the count falls on the split's last statement, the reread of the comanda,
    // since the screen's label read comes after it. For example, 12 statements give 11.
    const int statements = fault::executionCount() - 1;
    run(&TfrmDividirConta::sbtCancelarClick);

    // A fresh screen is started, because undo has already run on this one.
    start("2");
    toggleItem("000001");
    chosePositions({"01", "02"});
    messages.clear();
    fault::failExecution(statements);
    run(&TfrmDividirConta::sbtConfirmarClick);
    fault::disarm();
    ASSERT_EQ(messages.calls().size(), 1);
    // The message starts with the database's own text rather than the setDividirConta prefix used
    // for a failed split.
    EXPECT_TRUE(messages.texts().first().startsWith("Falha simulada"))
        << messages.texts().first().toStdString();
    EXPECT_NE(scalar("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRPRODORIG = '000001'"), "0")
        << "the split stands";
}

class ConfirmByComandas : public ScreenTest
{
protected:
    // The hook lives in an optional so it is created after ScreenTest::SetUp and removed before
    // ScreenTest::TearDown. The keypad therefore replaces TecladoNumerico for each test only.
    Keypad keypad;
    std::optional<KeypadHook::Scoped> keypadHook;
    void SetUp() override
    {
        ScreenTest::SetUp();
        keypadHook.emplace(TecladoNumerico, keypad.function());
    }
    void TearDown() override
    {
        keypadHook.reset();
        ScreenTest::TearDown();
    }
};

TEST_F(ConfirmByComandas, NoMarkedItemStopsBeforeAnyLookup)
{
    TfrmDividirConta& form = start("1");
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(messages.texts(), QStringList{ProdInf});
    // The keypad is never asked, and no target comanda is listed.
    EXPECT_EQ(keypad.calls, 0);
    EXPECT_TRUE(form.cdsComandas.isEmpty());
}

TEST_F(ConfirmByComandas, AnUnknownLabelStopsBeforeTheKeypad)
{
    // The label passed to start matches no comanda, so the lookup finds no target and the keypad
    // is never shown.
    TfrmDividirConta& form = start("1", "0000000101", "0000000099");
    toggleItem("000001");
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(messages.texts(), QStringList{"Selecione ao menos uma comanda."});
    EXPECT_EQ(keypad.calls, 0);
    EXPECT_TRUE(form.cdsComandas.isEmpty());
}

TEST_F(ConfirmByComandas, TooFewPeopleOrACancelledKeypadEmptiesTheTargets)
{
    struct Case
    {
        QString typed;
        bool confirm;
        QStringList notices;
    };
    // Fewer than two people, an empty entry, a decimal entry and text are all refused with QtdInv.
    // A cancelled keypad stops silently. Each case starts a fresh screen with cleared messages,
    // and none of them writes anything.
    for (const Case& c :
         {Case{"1", true, {QtdInv}}, Case{"0", true, {QtdInv}}, Case{"", true, {QtdInv}},
          Case{"2,5", true, {QtdInv}}, Case{"dois", true, {QtdInv}}, Case{"3", false, {}}}) {
        messages.clear();
        TfrmDividirConta& form = start("1");
        const QString before = snapshot();
        toggleItem("000001");
        keypad.text = c.typed;
        keypad.confirm = c.confirm;
        EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
        EXPECT_EQ(messages.texts(), c.notices) << c.typed.toStdString();
        EXPECT_TRUE(form.cdsComandas.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ConfirmByComandas, SplitAmongPeopleRepeatsTheComandaAndIsReused)
{
    TfrmDividirConta& form = start("1");
    toggleItem("000001");
    keypad.text = "3";
    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    // The last entry is the keypad kind, passed as 2.
    EXPECT_EQ(keypad.shown, (QStringList{"Dividir Conta", "Informe a quantidade de pessoas.",
                                         "Quantidade de pessoas deve ser informada.", "2"}));
    // Three people give three targets, each a copy of the same comanda with its branch and label.
    EXPECT_EQ(column(form.cdsComandas, "NRCOMANDA"), "0000000101|0000000101|0000000101");
    EXPECT_EQ(column(form.cdsComandas, "CDFILIAL"), "0001|0001|0001");
    EXPECT_EQ(column(form.cdsComandas, "DSCOMANDA"), "0000000012|0000000012|0000000012");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                   "NRPRODCOMORI = '000001'"),
              QStringList{"3"});
    EXPECT_TRUE(form.sbtCancelarEnabled());

    // The next confirm reuses the three targets without asking again.
    toggleItem("000002");
    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    // The call count is still 1, so the second split used the listed targets without asking again.
    EXPECT_EQ(keypad.calls, 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                   "NRPRODCOMORI = '000002'"),
              QStringList{"3"});
}

TEST_F(ConfirmByComandas, ALookupFailureIsReportedAndStops)
{
    TfrmDividirConta& form = start("1");
    toggleItem("000001");
    // Failing the first statement hits the comanda lookup, so the message names getValComanda with
    // its arguments, and the keypad is never shown.
    fault::failExecution(1);
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarClick));
    fault::disarm();
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(
        "Erro em getValComanda (Cli_Vok00110) com argumentos 0001-01-0000000012:\n"))
        << messages.texts().first().toStdString();
    EXPECT_EQ(keypad.calls, 0);
    EXPECT_TRUE(form.cdsComandas.isEmpty());
}

} // namespace
} // namespace dc::test
