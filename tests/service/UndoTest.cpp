/*
 * Tests the two undos of a split: setCancelaDivisao for a split among positions and
 * setCancelaDivisaoCMD for a split into comandas. Each test seeds items with addItems or addItem,
 * splits them, optionally tampers with the rows, then undoes and compares the tables with a text
 * snapshot taken earlier. The Undo fixture always undoes branch 0001, sale 0000000001, comanda
 * 0000000101. Further tests fail chosen statements through the fault helpers, let a second module
 * commit in the middle of an undo, and check that the one-item undo opens and closes its own
 * transaction.
 */
#include "service/Undo.h"

#include "SplitTestData.h"
#include "platform/db/FaultInjection.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "shared/DataPacket.h"

namespace dc::test {
namespace {

class Undo : public SplitTest
{
protected:
    // The comanda's two items, the second with two components, as the host wrote them.
    void addItems()
    {
        addTwoItems();
        exec("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', '0000000101', '000002', "
             "'0000000001', 3, 1.5, 0, 'Farofa', '')");
    }

    // The rows an undo must give back exactly: items and components of both comandas
    // (the IDDIVIDECONTA default and NRMESADSCOMORIT are not saved by a split).
    QString saleRows()
    {
        // The item tables and both saved-original tables are joined into one text, each section
        // ordered and set off by a "--" line. Equality then means every row came back unchanged
        // and no saved copy was left behind.
        return rows("SELECT * FROM ITCOMANDAVEN ORDER BY NRCOMANDA, NRPRODCOMVEN").join('\n') +
               "\n--\n" +
               rows("SELECT * FROM ITCOMANDAEST ORDER BY NRCOMANDA, NRPRODCOMVEN, CDPRODUTO")
                   .join('\n') +
               "\n--\n" + rows("SELECT * FROM ITCMDVENORIG").join('\n') + "\n--\n" +
               rows("SELECT * FROM ITCMDESTORIG").join('\n');
    }

    // The holder is passed through to the undo, which fills it; the tests read the packet from
    // slot 0.
    QVariant undo(bool byComandas, QVariantList& holder)
    {
        return byComandas ? setCancelaDivisaoCMD("0001", "0000000001", "0000000101", holder)
                          : setCancelaDivisao("0001", "0000000001", "0000000101", holder);
    }
};

// Source has the same branch, sale and comanda that undo() targets, so a split into Source keeps
// part of each item on the comanda that gave it; Other sends the rest to another sale and comanda.
const QStringList Source{"0001", "0000000001", "0000000101", "0000000012"};
const QStringList Other{"0001", "0000000002", "0000000201", "0000000021"};

TEST_F(Undo, SplitThenUndoGivesBackEveryRowTwice)
{
    addItems();
    const QString before = saleRows();
    // A second round splits what the first undo put back, so any saved row left behind by round 0
    // would show up as a difference in round 1.
    for (int round = 0; round < 2; ++round) {
        refusedList(setDividirConta(marked({"000001", "000002"}), positionRows(3, {"01", "03"})));
        QVariantList holder{QVariant(), QVariant()};
        EXPECT_EQ(undo(false, holder), QVariant(true));
        EXPECT_EQ(saleRows(), before) << "round " << round;
        // On success slot 0 gets a packet with the comanda's two items and slot 1 stays invalid.
        ASSERT_TRUE(DataPacket::isPacket(holder[0]));
        EXPECT_EQ(DataPacket::fromVariant(holder[0]).rowCount(), 2);
        EXPECT_FALSE(holder[1].isValid());
    }
}

TEST_F(Undo, UndoByComandasRemovesSharesFromEveryReceivingComanda)
{
    addItems();
    addItem({.number = "000001", .quantity = 1, .price = 4.00}, "0000000002", "0000000201");
    const QString before = saleRows();
    for (int round = 0; round < 2; ++round) {
        refusedList(setDividirContaCMD(marked({"000001", "000002"}), targetRows({Source, Other}),
                                       "0000000012"));
        // The receiving comanda's own item plus one share each of 000001 and 000002 gives 1 + 2 =
        // 3 rows.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000201'"),
                  QStringList{"3"});
        QVariantList holder{QVariant(), QVariant()};
        EXPECT_EQ(undo(true, holder), QVariant(true));
        EXPECT_EQ(saleRows(), before) << "round " << round;
    }
}

TEST_F(Undo, ChangedOrResplitSharesRefuseTheUndo)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    // Both cases change the row with the highest item number after the split: one edits its
    // quantity so the shares no longer add up, the other deletes it as if the share had been taken
    // into another comanda.
    const Case cases[] = {
        {"quantity changed", "UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.2 WHERE NRPRODCOMVEN = "
                             "(SELECT MAX(NRPRODCOMVEN) FROM ITCOMANDAVEN)"},
        {"share received", "DELETE FROM ITCOMANDAVEN WHERE NRPRODCOMVEN = "
                           "(SELECT MAX(NRPRODCOMVEN) FROM ITCOMANDAVEN)"},
    };
    for (const Case& c : cases) {
        // All four tables are emptied for each case so that one case's split leaves nothing for
        // the next.
        exec("DELETE FROM ITCOMANDAVEN");
        exec("DELETE FROM ITCOMANDAEST");
        exec("DELETE FROM ITCMDVENORIG");
        exec("DELETE FROM ITCMDESTORIG");
        addItems();
        refusedList(setDividirConta(marked({"000001"}), positionRows(3, {"01", "02", "03"})));
        exec(c.change);
        const QString before = snapshot();
        QVariantList holder{QVariant(), QVariant()};
        // A refused undo answers false, changes no row and leaves slot 0 of the holder invalid.
        EXPECT_EQ(undo(false, holder), QVariant(false)) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_FALSE(holder[0].isValid()) << c.name;
    }

    // A share split again among positions: its own shares hold the quantity twice over.
    exec("DELETE FROM ITCOMANDAVEN");
    exec("DELETE FROM ITCMDVENORIG");
    exec("DELETE FROM ITCMDESTORIG");
    addItems();
    refusedList(setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"})));
    // The lowest-numbered share is split again into Other twice, so a split into comandas now
    // holds rows that came from the split among positions.
    const QString share =
        scalar("SELECT MIN(NRPRODCOMVEN) FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S'");
    refusedList(
        setDividirContaCMD(markedItems(module(), "0001", "0000000001", "0000000101", {share}),
                           targetRows({Other, Other}), "0000000012"));
    QVariantList holder{QVariant(), QVariant()};
    EXPECT_EQ(undo(false, holder), QVariant(false));
}

TEST_F(Undo, LeftoverSavedComponentsAreNotRestoredAsExtraComponents)
{
    addItems();
    // Left by an older undo: saved components of item 000002, whose row is back in the sale.
    exec("INSERT INTO ITCMDESTORIG VALUES ('0001', '0000000001', '0000000101', '000002', "
         "'0000000003', 1, 0.5, 0.10, 'Arroz', 'obs')");
    const QStringList components =
        rows("SELECT * FROM ITCOMANDAEST ORDER BY NRPRODCOMVEN, CDPRODUTO");

    // After this split and undo, the components must equal the rows read before the split, and the
    // leftover saved copies must also be gone from ITCMDESTORIG.
    refusedList(setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"})));
    QVariantList holder{QVariant(), QVariant()};
    EXPECT_EQ(undo(false, holder), QVariant(true));
    EXPECT_EQ(rows("SELECT * FROM ITCOMANDAEST ORDER BY NRPRODCOMVEN, CDPRODUTO"), components);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCMDESTORIG"), QStringList{"0"});
}

TEST_F(Undo, ComandaWithoutSplitsUndoesNothingAndAnswersTrue)
{
    addItems();
    const QString before = snapshot();
    // The holder starts empty; the undo itself makes it two entries long, and slot 0 carries the
    // comanda's two items.
    QVariantList holder;
    EXPECT_EQ(undo(false, holder), QVariant(true));
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(holder.size(), 2);
    EXPECT_EQ(DataPacket::fromVariant(holder[0]).rowCount(), 2);
}

TEST_F(Undo, QuantitiesSummedInAnotherOrderStillMatch)
{
    // Halves of 0.7, 1 and 0.3 add up to 1.9999999999999998, the saved rows to 2: the same
    // quantities summed in another order, not a share that changed.
    addItem({.number = "000001", .quantity = 0.7, .price = 3.00});
    addItem({.number = "000002", .quantity = 1, .price = 3.00});
    addItem({.number = "000003", .quantity = 0.3, .price = 3.00});
    refusedList(
        setDividirConta(marked({"000001", "000002", "000003"}), positionRows(2, {"01", "02"})));
    QVariantList holder{QVariant(), QVariant()};
    EXPECT_EQ(undo(false, holder), QVariant(true));
    // Each item comes back as one row with its original quantity, not with the sum of its halves.
    EXPECT_EQ(itemLines(),
              (QStringList{"000001|0.7|0|0|01", "000002|1|0|0|01", "000003|0.3|0|0|01"}));
}

TEST_F(Undo, EveryFailingStatementLeavesTheDatabaseAsItWas)
{
    for (const bool byComandas : {false, true}) {
        exec("DELETE FROM ITCOMANDAVEN");
        exec("DELETE FROM ITCOMANDAEST");
        exec("DELETE FROM ITCMDVENORIG");
        exec("DELETE FROM ITCMDESTORIG");
        addItems();
        refusedList(byComandas ? setDividirContaCMD(marked({"000001", "000002"}),
                                                    targetRows({Source, Other}), "0000000012")
                               : setDividirConta(marked({"000001", "000002"}),
                                                 positionRows(3, {"01", "02"})));
        // The lambda returns both the answer and the packet slot, so the helper can check what
        // each failing run reports.
        expectEveryFailureRollsBack(
            [&] {
                QVariantList holder{QVariant(), QVariant()};
                const QVariant answer = undo(byComandas, holder);
                return Outcome{answer, holder[0]};
            },
            5);
    }
}

TEST_F(Undo, AnotherTerminalsCommitBetweenTheTwoSumsDoesNotRefuseTheUndo)
{
    addItems();
    const QStringList whole = itemLines();
    refusedList(setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"})));

    // Another terminal with a module of its own, on the same file.
    TrdmDividirConta& mine = module();
    TrdmDividirConta other;
    other.adcDividirConta.open();
    // The global rdmDividirConta is pointed at the second module only while it splits, then set
    // back to mine, so the undo carries on through its own module.
    auto otherTerminalSplitsItem2 = [&] {
        rdmDividirConta = &other;
        refusedList(
            setDividirConta(markedItems(other, "0001", "0000000001", "0000000101", {"000002"}),
                            positionRows(2, {"01", "02"})));
        rdmDividirConta = &mine;
    };
    // Its split commits after the undo summed the shares and before it sums the saved rows:
    // the two sums straddle a commit and differ, though nothing is wrong.
    fault::runBeforeExecution(2, otherTerminalSplitsItem2);
    QVariantList holder{QVariant(), QVariant()};
    const QVariant answer = undo(false, holder);
    // Disarmed straight away, so the hook fires only during this undo.
    fault::disarm();

    // Although the split from the other module lands mid-undo, the undo answers true, the item
    // lines match those from before the first split, and no saved item rows remain.
    EXPECT_EQ(answer, QVariant(true));
    EXPECT_EQ(itemLines(), whole);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCMDVENORIG"), QStringList{"0"});
}

TEST_F(Undo, OneItemUndoOutsideATransactionOwnsItsOwn)
{
    addItems();
    refusedList(setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"})));
    // An invalid answer means success, and no transaction is left open afterwards.
    EXPECT_FALSE(
        module().setCancelaDivisaoItem("0001", "0000000001", "0000000101", "000001").isValid());
    EXPECT_FALSE(connection().inTransaction());
    EXPECT_EQ(itemLines(), (QStringList{"000001|1|0.1|0|01", "000002|2|0|0.05|01"}));

    // The first statement is made to fail: the answer is then a text, and the transaction is still
    // closed.
    fault::failExecution(1);
    const QVariant failed =
        module().setCancelaDivisaoItem("0001", "0000000001", "0000000101", "000001");
    fault::disarm();
    EXPECT_EQ(failed.typeId(), QMetaType::QString);
    EXPECT_FALSE(connection().inTransaction());

    // A transaction that cannot even start is answered too: the operation is exported, and an
    // exception would cross into the host.
    connection().close();
    QVariant closed;
    EXPECT_NO_THROW(
        closed = module().setCancelaDivisaoItem("0001", "0000000001", "0000000101", "000001"));
    EXPECT_EQ(closed.typeId(), QMetaType::QString);
    EXPECT_FALSE(closed.toString().isEmpty());
    // Reopened so the rest of the fixture runs on a live connection.
    connection().open();
}

} // namespace
} // namespace dc::test
