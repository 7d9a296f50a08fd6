// A comanda that holds shares of a split among positions and of a split into comandas: each
// undo checks, removes and restores only the items split its own way, whatever the order of
// the splits and of the undos, on the comanda that gave and on one that received.

#include "SplitTestData.h"
#include "service/DataModule.h"
#include "service/ShareOrigin.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "service/UndoMismatch.h"

namespace dc::test {
namespace {

using namespace twoComandas;

enum class Step
{
    SplitIntoComandas,  // A's 000001 into B and A itself
    SplitAmongPositions // A's 000002 among three seats
};

class UndoMixedKinds : public SplitTest
{
protected:
    // A: 000001 (2 x 10.00, discount 0.10), 000002 (3 x 5.00, surcharge 0.05, one component),
    // 000003 left alone; B: 000001 (1 x 9.00, discount 0.03).
    void arrange(bool exactCents = false)
    {
        module().setExactCents(exactCents);
        for (const char* table : {"ITCOMANDAVEN", "ITCOMANDAEST", "ITCMDVENORIG", "ITCMDESTORIG"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        addItem({.number = "000001", .quantity = 2, .price = 10.00, .discount = 0.10});
        addItem({.number = "000002", .quantity = 3, .price = 5.00, .surcharge = 0.05});
        addItem({.number = "000003", .quantity = 1, .price = 7.00});
        exec("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', '0000000101', '000002', "
             "'0000000003', 1, 0.5, 0.10, 'Arroz', 'obs')");
        addItem({.number = "000001", .quantity = 1, .price = 9.00, .discount = 0.03}, SaleB, B);
        m_items = itemRows();
        m_components = componentRows();
        m_sums = amountSums();
    }

    void split(Step step)
    {
        const QVariant answer =
            step == Step::SplitIntoComandas
                ? setDividirContaCMD(marked({"000001"}), targetRows({RowB, RowA}), RowA.at(3))
                : setDividirConta(marked({"000002"}), positionRows(3, {"01", "02", "03"}));
        EXPECT_EQ(refusedList(answer), QString());
        EXPECT_EQ(amountSums(), m_sums);
    }

    void splitInB()
    {
        const QVariant items = markedItems(module(), Branch, SaleB, B, {"000001"});
        EXPECT_EQ(refusedList(setDividirConta(items, positionRows(2, {"01", "02"}))), QString());
        EXPECT_EQ(amountSums(), m_sums);
    }

    QVariant undo(ShareOrigin kind, const QString& sale, const QString& comanda)
    {
        QVariantList holder{QVariant(), QVariant()};
        return kind == ShareOrigin::Positions ? setCancelaDivisao(Branch, sale, comanda, holder)
                                              : setCancelaDivisaoCMD(Branch, sale, comanda, holder);
    }

    // Quantity, discount and surcharge over every item row of the branch: a split or an undo
    // only moves them between rows.
    QString amountSums()
    {
        return scalar("SELECT ROUND(SUM(QTPRODCOMVEN), 6) || '|' || ROUND(SUM(VRDESCCOMVEN), 6) "
                      "|| '|' || ROUND(SUM(VRACRCOMVEN), 6) FROM ITCOMANDAVEN");
    }

    QStringList itemRows()
    {
        return rows("SELECT NRCOMANDA, NRPRODCOMVEN, QTPRODCOMVEN, VRPRECCOMVEN, VRDESCCOMVEN, "
                    "VRACRCOMVEN, NRLUGARMESA, IDDIVIDECONTA FROM ITCOMANDAVEN "
                    "ORDER BY NRCOMANDA, NRPRODCOMVEN");
    }

    QStringList componentRows()
    {
        return rows("SELECT * FROM ITCOMANDAEST ORDER BY NRCOMANDA, NRPRODCOMVEN");
    }

    // The rows of one kind: shares moved by a split into comandas, or shares among positions,
    // with what is saved for them.
    QStringList kindRows(ShareOrigin kind)
    {
        const QString shares = kind == ShareOrigin::Comandas
                                   ? QStringLiteral("COALESCE(NRCOMANDAORI, '') <> ''")
                                   : QStringLiteral("COALESCE(NRCOMANDAORI, '') = ''");
        return rows(QStringLiteral("SELECT NRCOMANDA, NRPRODCOMVEN, QTPRODCOMVEN, VRDESCCOMVEN, "
                                   "VRACRCOMVEN FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S' AND "
                                   "%1 ORDER BY NRCOMANDA, NRPRODCOMVEN")
                        .arg(shares));
    }

    void expectAllBack()
    {
        EXPECT_EQ(itemRows(), m_items);
        EXPECT_EQ(componentRows(), m_components);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITCMDVENORIG"), QStringLiteral("0"));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITCMDESTORIG"), QStringLiteral("0"));
    }

    QStringList m_items;
    QStringList m_components;
    QString m_sums;
};

TEST_F(UndoMixedKinds, EachUndoTakesBackOnlyItsOwnKindInEitherOrder)
{
    using Kind = ShareOrigin;
    const QList<QList<Step>> splitOrders{{Step::SplitIntoComandas, Step::SplitAmongPositions},
                                         {Step::SplitAmongPositions, Step::SplitIntoComandas}};
    const QList<QList<Kind>> undoOrders{{Kind::Positions, Kind::Comandas},
                                        {Kind::Comandas, Kind::Positions}};
    for (const QList<Step>& splits : splitOrders) {
        for (const QList<Kind>& undos : undoOrders) {
            SCOPED_TRACE(
                QStringLiteral("splits %1, undos %2")
                    .arg(splits.first() == Step::SplitIntoComandas ? "comandas first"
                                                                   : "positions first",
                         undos.first() == Kind::Positions ? "positions first" : "comandas first")
                    .toStdString());
            arrange();
            for (Step step : splits)
                split(step);
            const QStringList secondKindRows = kindRows(undos.last());

            EXPECT_EQ(undo(undos.first(), SaleA, A), QVariant(true));
            EXPECT_EQ(amountSums(), m_sums);
            EXPECT_TRUE(kindRows(undos.first()).isEmpty());
            EXPECT_EQ(kindRows(undos.last()), secondKindRows); // the other kind untouched
            // The item split the first undo's way is back under its own number, once.
            const QString back = undos.first() == Kind::Positions ? "000002" : "000001";
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = "
                                            "'%1' AND NRPRODCOMVEN = '%2'")
                                 .arg(A, back)),
                      QStringLiteral("1"));

            EXPECT_EQ(undo(undos.last(), SaleA, A), QVariant(true));
            EXPECT_EQ(amountSums(), m_sums);
            expectAllBack();
            // Nothing is left to undo, and undoing again restores nothing twice.
            EXPECT_EQ(undo(Kind::Positions, SaleA, A), QVariant(true));
            EXPECT_EQ(undo(Kind::Comandas, SaleA, A), QVariant(true));
            expectAllBack();
        }
    }
}

// B received a share from A and split its own item among its seats: B's undo by positions
// leaves the received share where it is; A's undo by comandas takes it back from B.
TEST_F(UndoMixedKinds, ReceivingComandaUndoesItsOwnSplitAndKeepsWhatItReceived)
{
    using Kind = ShareOrigin;
    for (const auto& [positionsFirst, exact] :
         {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(QStringLiteral("%1, exact cents %2")
                         .arg(positionsFirst ? "B's positions first" : "A's comandas first")
                         .arg(exact)
                         .toStdString());
        arrange(exact);
        split(Step::SplitIntoComandas);
        splitInB();
        const QStringList received = kindRows(Kind::Comandas);
        const QStringList seats = kindRows(Kind::Positions);

        if (positionsFirst) {
            EXPECT_EQ(undo(Kind::Positions, SaleB, B), QVariant(true));
            EXPECT_EQ(kindRows(Kind::Comandas), received);
            EXPECT_TRUE(kindRows(Kind::Positions).isEmpty());
            EXPECT_EQ(amountSums(), m_sums);
            EXPECT_EQ(undo(Kind::Comandas, SaleA, A), QVariant(true));
        } else {
            EXPECT_EQ(undo(Kind::Comandas, SaleA, A), QVariant(true));
            EXPECT_EQ(kindRows(Kind::Positions), seats);
            EXPECT_TRUE(kindRows(Kind::Comandas).isEmpty());
            EXPECT_EQ(amountSums(), m_sums);
            EXPECT_EQ(undo(Kind::Positions, SaleB, B), QVariant(true));
        }
        EXPECT_EQ(amountSums(), m_sums);
        expectAllBack();
    }
}

// A share of the positions kind that left the comanda (received) refuses the undo by
// positions, as ever, and leaves everything in place; the undo by comandas still works.
TEST_F(UndoMixedKinds, AMissingShareRefusesOnlyItsOwnKind)
{
    using Kind = ShareOrigin;
    arrange();
    split(Step::SplitIntoComandas);
    split(Step::SplitAmongPositions);
    exec("DELETE FROM ITCOMANDAVEN WHERE NRPRODORIG = '000002' AND NRLUGARMESA = '02'");
    const QString before = snapshot();

    EXPECT_EQ(undo(Kind::Positions, SaleA, A), QVariant(false));
    EXPECT_EQ(snapshot(), before);

    EXPECT_EQ(undo(Kind::Comandas, SaleA, A), QVariant(true));
    EXPECT_TRUE(kindRows(Kind::Comandas).isEmpty());
    EXPECT_EQ(scalar("SELECT QTPRODCOMVEN FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                     "NRPRODCOMVEN = '000001'"),
              QStringLiteral("2"));
    // Only the positions kind is left, and it still does not add up.
    EXPECT_EQ(undo(Kind::Positions, SaleA, A), QVariant(false));
}

// A's 000002 split among two seats, then both seat shares split into B and A itself. The saved
// copies of the seat shares do not record which item they came from, and put back they are
// ordinary items again: nothing links them to the saved 000002 any more. Both undos of A refuse
// and change nothing; B has nothing of its own to undo.
TEST_F(UndoMixedKinds, SeatSharesSplitAgainIntoComandasAreRefusedByBothUndosAndKeptWhole)
{
    using Kind = ShareOrigin;
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(QStringLiteral("exact cents %1").arg(exact).toStdString());
        arrange(exact);
        EXPECT_EQ(refusedList(setDividirConta(marked({"000002"}), positionRows(2, {"01", "02"}))),
                  QString());
        const QStringList seats =
            rows("SELECT NRPRODCOMVEN FROM ITCOMANDAVEN WHERE NRPRODORIG = '000002' ORDER BY 1");
        ASSERT_EQ(seats.size(), 2);
        EXPECT_EQ(
            refusedList(setDividirContaCMD(marked(seats), targetRows({RowB, RowA}), RowA.at(3))),
            QString());
        EXPECT_EQ(amountSums(), m_sums);
        const QString before = snapshot();

        for (const Kind kind : {Kind::Comandas, Kind::Positions}) {
            EXPECT_EQ(undo(kind, SaleA, A), QVariant(false));
            EXPECT_EQ(snapshot(), before);
            // The strip names the item whose shares are gone: 000002, saved whole.
            const std::optional<UndoMismatch> mismatch = getUndoMismatch(kind, Branch, SaleA, A);
            ASSERT_TRUE(mismatch.has_value());
            ASSERT_FALSE(mismatch->items.isEmpty());
            EXPECT_EQ(mismatch->items.first().item, QStringLiteral("000002"));
            EXPECT_EQ(mismatch->items.first().shares, 0.0);
            EXPECT_EQ(mismatch->items.first().saved, 3.0);
        }
        EXPECT_EQ(undo(Kind::Positions, SaleB, B), QVariant(false)); // only what it received
        EXPECT_EQ(undo(Kind::Comandas, SaleB, B), QVariant(true));   // it sent nothing
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(UndoMixedKinds, EveryFailingStatementOfAnUndoOfOneKindLeavesTheDatabaseAsItWas)
{
    for (const ShareOrigin kind : {ShareOrigin::Positions, ShareOrigin::Comandas}) {
        arrange();
        split(Step::SplitIntoComandas);
        split(Step::SplitAmongPositions);
        expectEveryFailureRollsBack(
            [&] {
                QVariantList holder{QVariant(), QVariant()};
                const QVariant answer = kind == ShareOrigin::Positions
                                            ? setCancelaDivisao(Branch, SaleA, A, holder)
                                            : setCancelaDivisaoCMD(Branch, SaleA, A, holder);
                return Outcome{answer, holder.value(0)};
            },
            6);
    }
}

} // namespace
} // namespace dc::test
