/*
 * Tests of the screen's undo button and its comanda picker. Comandas are picked through a scoped
 * hook that answers with rows built by targetRows; confirm splits the marked items among them, and
 * cancel undoes a split. From the origin comanda the undo succeeds, from a comanda that only
 * received shares it is blocked, and when the stored shares no longer add up it is refused with a
 * notice and a detail in the result strip. Snapshots taken before a blocked or failed undo show
 * nothing was written, and an injected failure or a bad picker answer is shown as a message while
 * the screen keeps working.
 */
#include "platform/db/FaultInjection.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

// Branch, sale, comanda and label of the demo comanda the screen starts on.
const QStringList Main{"0001", "0000000001", "0000000101", "0000000012"};
// A comanda of the second demo sale, used as a second split target.
const QStringList OtherSale{"0001", "0000000002", "0000000201", "0000000021"};

class UndoAndComandas : public ScreenTest
{
protected:
    // The picker answers `answer` and remembers the label it was shown.
    void pick(const QVariant& answer)
    {
        // The hook is in place only for this click; answer is captured by reference and outlives
        // it.
        const ComandaPickerHook::Scoped picker(comandaPickerHook, [&](const QString& label) {
            pickerLabel = label;
            return answer;
        });
        run(&TfrmDividirConta::sbtComandaClick);
    }
    QString pickerLabel;
};

TEST_F(UndoAndComandas, SplitIntoPickedComandasThenUndoFromTheOrigin)
{
    TfrmDividirConta& form = start("1");
    // The picker is shown the label set by start, and both picked comandas become targets.
    pick(targetRows({Main, OtherSale}));
    EXPECT_EQ(pickerLabel, "0000000012");
    EXPECT_EQ(column(form.cdsComandas, "NRCOMANDA"), "0000000101|0000000201");

    toggleItem("000001");
    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    // Item 000001, quantity 1, becomes two shares of 0.5, one kept in 0000000101 and one moved to
    // 0000000201, each naming the origin label.
    EXPECT_EQ(rows("SELECT NRCOMANDA, QTPRODCOMVEN, DSCOMANDAORI FROM ITCOMANDAVEN WHERE "
                   "NRPRODCOMORI = '000001' AND NRCOMANDAORI = '0000000101' ORDER BY NRCOMANDA"),
              (QStringList{"0000000101|0.5|0000000012", "0000000201|0.5|0000000012"}));
    EXPECT_TRUE(form.sbtCancelarEnabled());
    EXPECT_EQ(form.cdsComandas.recordCount(), 2) << "kept for the next confirm";

    // Undo from the origin merges the shares back, restoring all seven items and clearing the
    // picked targets.
    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_TRUE(messages.calls().isEmpty());
    EXPECT_EQ(itemNumbers(), "000001|000002|000003|000004|000005|000006|000009");
    EXPECT_FALSE(form.sbtCancelarEnabled());
    EXPECT_TRUE(form.cdsComandas.isEmpty());
    // No split-marked row is left on the other comanda.
    EXPECT_TRUE(storedItems("0000000201").filter("|S").isEmpty());
}

TEST_F(UndoAndComandas, UndoOnAComandaThatGaveNothingAwayIsBlocked)
{
    // Comanda 102 holds shares of a split among positions, none moved out by comandas.
    TfrmDividirConta& form = start("1", "0000000102", "0000000013");
    pick(targetRows({Main}));
    const QString before = snapshot();
    // Blocked before any write: the handler reports false and the snapshot is unchanged.
    EXPECT_FALSE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_EQ(messages.texts(),
              QStringList{"Operação bloqueada! O cancelamento deve ser feito pela comanda de "
                          "origem."});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(form.cdsComandas.recordCount(), 1) << "the choice stays";
    EXPECT_TRUE(form.sbtCancelarEnabled());
}

TEST_F(UndoAndComandas, RefusedUndoKeepsTheListAndEmptiesTheTargets)
{
    // Lowers one of item 000001's two shares from 0.5 to 0.4, so the shares sum to 0.9 against the
    // item's 1.000.
    exec("UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.4 WHERE NRCOMANDA = '0000000102' AND "
         "NRPRODCOMVEN = '000002'");
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    pick(targetRows({Main}));
    // The cursor is moved to the last row so that the return to row 1 after the refusal shows.
    form.cdsItProdVend.last();
    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_EQ(messages.texts(),
              QStringList{"Operação bloqueada! Ao menos uma conta já foi recebida."});
    EXPECT_EQ(itemNumbers(), "000002|000003|000004");
    EXPECT_TRUE(form.sbtCancelarEnabled());
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);
    // Unlike a blocked undo, a refused one empties the picked targets.
    EXPECT_TRUE(form.cdsComandas.isEmpty());
    // The strip says what no longer adds up, until the operator's next action.
    EXPECT_EQ(form.resultLine(), "Divisão não desfeita");
    EXPECT_EQ(form.currentRowDetails(),
              "O item 000001 não confere: as partes somam 0,900 de 1,000");
    // Any operator action replaces the detail, while the result line stays.
    toggleItem("000004");
    EXPECT_EQ(form.resultLine(), "Divisão não desfeita");
    EXPECT_NE(form.currentRowDetails(),
              "O item 000001 não confere: as partes somam 0,900 de 1,000");
}

// Split into comandas, then the share the other comanda received is taken away there: the
// undo from the origin is refused with the same notice, and the strip names the item.
TEST_F(UndoAndComandas, RefusedUndoFromTheOriginNamesTheItemWhoseShareWasTakenAway)
{
    TfrmDividirConta& form = start("1");
    pick(targetRows({Main, OtherSale}));
    toggleItem("000001");
    ASSERT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    // Removes the 0.5 share that 0000000201 received, leaving only the 0.5 kept in the origin
    // against item 000001's 1.000.
    exec("DELETE FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000201' AND NRCOMANDAORI = "
         "'0000000101'");
    const QString before = snapshot();

    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_EQ(messages.texts(),
              QStringList{"Operação bloqueada! Ao menos uma conta já foi recebida."});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(form.resultLine(), "Divisão não desfeita");
    EXPECT_EQ(form.currentRowDetails(),
              "O item 000001 não confere: as partes somam 0,500 de 1,000");
}

// A detail that cannot be read leaves the refusal as it always read.
TEST_F(UndoAndComandas, RefusedUndoWithoutTheDetailStillShowsTheNotice)
{
    exec("UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.4 WHERE NRCOMANDA = '0000000102' AND "
         "NRPRODCOMVEN = '000002'");
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    // The refusal has read its sums; while its notice is up the saved rows' table goes, so
    // the detail's own read fails.
    struct TableTakenAway : RecordingMessageService
    {
        std::function<void()> takeAway;
        // Each notice first runs takeAway, then records the call as the plain recorder does.
        bool show(const MessageCall& call) override
        {
            takeAway();
            return RecordingMessageService::show(call);
        }
    } notices;
    notices.takeAway = [this] { exec("ALTER TABLE ITCMDVENORIG RENAME TO ITCMDVENORIG_OUT"); };
    // Notices in this scope reach this service, as the check on its texts shows.
    const ScopedMessageService onNotice(notices);
    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_EQ(notices.texts(),
              QStringList{"Operação bloqueada! Ao menos uma conta já foi recebida."});
    EXPECT_EQ(form.resultLine(), "Divisão não desfeita");
    EXPECT_EQ(form.currentRowDetails(), "Batata frita — parte 1 de 2 do item 000001")
        << "the first row, as the strip always shows it";
}

TEST_F(UndoAndComandas, AnUndoErrorIsShownAndLeavesTheScreenAsItWas)
{
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    pick(targetRows({Main}));
    const QString before = snapshot();
    // Armed just before the undo and disarmed right after, so the snapshot and the checks below
    // run without the injected failure.
    fault::failExecution(1);
    EXPECT_FALSE(run(&TfrmDividirConta::sbtCancelarClick));
    fault::disarm();
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_FALSE(messages.texts().first().isEmpty());
    // The error is shown as an information message.
    EXPECT_EQ(messages.calls().first().kind, TTipoMsg::Informacao);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(itemNumbers(), "000002|000003|000004");
    EXPECT_TRUE(form.sbtCancelarEnabled());
    EXPECT_EQ(form.cdsComandas.recordCount(), 1);
}

TEST_F(UndoAndComandas, UndoAmongPositionsRestoresAndDisablesTheButton)
{
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    // Undo among positions needs no picked comanda; the shares on 0000000102 merge back into items
    // 000001 and 000004.
    EXPECT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
    EXPECT_TRUE(messages.calls().isEmpty());
    EXPECT_EQ(itemNumbers(), "000001|000004");
    EXPECT_FALSE(form.sbtCancelarEnabled());
}

TEST_F(UndoAndComandas, EachPickerChoiceReplacesTheLastAndLeavingItClearsIt)
{
    TfrmDividirConta& form = start("1");
    pick(targetRows({Main, OtherSale}));
    // The second answer replaces the first list instead of adding to it.
    pick(targetRows({OtherSale}));
    EXPECT_EQ(column(form.cdsComandas, "NRCOMANDA"), "0000000201");
    // A null answer, as when the picker is left, clears the targets.
    pick(QVariant());
    EXPECT_TRUE(form.cdsComandas.isEmpty());
}

TEST_F(UndoAndComandas, AnErrorInAnEventIsShownAndTheScreenCarriesOn)
{
    TfrmDividirConta& form = start("1");
    pick(targetRows({Main}));
    // An answer that is not a packet makes the handler fail, and the failure is shown as one
    // message.
    pick(QVariant(42)); // not a packet
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_FALSE(messages.texts().first().isEmpty());
    EXPECT_EQ(messages.calls().first().argument7, "");
    EXPECT_EQ(column(form.cdsComandas, "NRCOMANDA"), "0000000101") << "left as it was";

    // Still working: the next event runs normally.
    toggleItem("000001");
    // The screen still handles the next event after the failure.
    EXPECT_EQ(form.nrProdMarcados, 1);
}

} // namespace
} // namespace dc::test
