// After a refused undo the screen reads which source item no longer adds up. The lookup must
// weigh exactly what the undo weighed: it refuses where the undo refused, its totals are the
// undo's, and it names the item and its sums, for either kind and for both kinds at once.

#include "service/UndoMismatch.h"

#include "SplitTestData.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "service/Undo.h"

namespace dc::test {
namespace {

using namespace twoComandas;

QString described(const ItemMismatch& item)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(item.item, item.fromComanda)
        .arg(item.shares)
        .arg(item.saved)
        .arg(item.savedRow ? "saved" : "unsaved");
}

QStringList described(const UndoMismatch& mismatch)
{
    QStringList lines;
    for (const ItemMismatch& item : mismatch.items)
        lines << described(item);
    return lines;
}

class UndoMismatchTest : public SplitTest
{
protected:
    // A: 000001 (2 x 10.00), 000002 (3 x 5.00), 000003 left alone; B: 000001 (1 x 9.00).
    void arrange()
    {
        for (const char* table : {"ITCOMANDAVEN", "ITCOMANDAEST", "ITCMDVENORIG", "ITCMDESTORIG"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        addItem({.number = "000001", .quantity = 2, .price = 10.00, .discount = 0.10});
        addItem({.number = "000002", .quantity = 3, .price = 5.00, .surcharge = 0.05});
        addItem({.number = "000003", .quantity = 1, .price = 7.00});
        addItem({.number = "000001", .quantity = 1, .price = 9.00}, SaleB, B);
    }

    // A's 000001 into B and A itself: one share of 1 in each.
    void splitIntoComandas()
    {
        EXPECT_EQ(refusedList(
                      setDividirContaCMD(marked({"000001"}), targetRows({RowB, RowA}), RowA.at(3))),
                  QString());
    }

    // A's 000002 among three seats: three shares of 1.
    void splitAmongPositions()
    {
        EXPECT_EQ(
            refusedList(setDividirConta(marked({"000002"}), positionRows(3, {"01", "02", "03"}))),
            QString());
    }

    static QVariant undo(ShareOrigin kind, const QString& sale, const QString& comanda)
    {
        QVariantList holder{QVariant(), QVariant()};
        return kind == ShareOrigin::Positions ? setCancelaDivisao(Branch, sale, comanda, holder)
                                              : setCancelaDivisaoCMD(Branch, sale, comanda, holder);
    }

    // The lookup, then the undo itself: both must see the same refusal. Answers the lookup.
    UndoMismatch expectSameVerdict(ShareOrigin kind, const QString& sale, const QString& comanda)
    {
        const std::optional<UndoMismatch> mismatch = getUndoMismatch(kind, Branch, sale, comanda);
        EXPECT_TRUE(mismatch.has_value());
        if (!mismatch)
            return {};
        const bool refused = !sameSummedQuantity(mismatch->shares, mismatch->saved);
        EXPECT_EQ(mismatch->items.isEmpty(), !refused)
            << described(*mismatch).join('\n').toStdString();
        const QString before = snapshot();
        const QVariant answer = undo(kind, sale, comanda);
        EXPECT_EQ(answer, QVariant(!refused));
        if (refused) {
            EXPECT_EQ(snapshot(), before);
        }
        return *mismatch;
    }
};

// Another terminal changed or removed a share, or a share's comanda took it away: the undo of
// that kind refuses and the lookup names the item and both sums.
TEST_F(UndoMismatchTest, NamesTheItemWhoseSharesNoLongerAddUpInEitherKind)
{
    struct Case
    {
        const char* what;
        bool comandas; // split into comandas (else among positions)
        const char* change;
        ShareOrigin undoKind;
        double shares;
        double saved;
        QStringList items;
    };
    const QList<Case> cases{
        {"a seat's share changed",
         false,
         "UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.5 WHERE NRPRODORIG = '000002' AND "
         "NRLUGARMESA = '02'",
         ShareOrigin::Positions,
         2.5,
         3,
         {"000002||2.5|3|saved"}},
        {"a seat's share removed",
         false,
         "DELETE FROM ITCOMANDAVEN WHERE NRPRODORIG = '000002' AND NRLUGARMESA = '03'",
         ShareOrigin::Positions,
         2,
         3,
         {"000002||2|3|saved"}},
        {"the share B received was taken away",
         true,
         "DELETE FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000201' AND IDDIVIDECONTA = 'S'",
         ShareOrigin::Comandas,
         1,
         2,
         {"000001||1|2|saved"}},
        {"the share B received was split again",
         true,
         "UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.25 WHERE NRCOMANDA = '0000000201' AND "
         "IDDIVIDECONTA = 'S'",
         ShareOrigin::Comandas,
         1.25,
         2,
         {"000001||1.25|2|saved"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        if (c.comandas)
            splitIntoComandas();
        else
            splitAmongPositions();
        exec(QString::fromLatin1(c.change));
        const UndoMismatch mismatch = expectSameVerdict(c.undoKind, SaleA, A);
        EXPECT_DOUBLE_EQ(mismatch.shares, c.shares);
        EXPECT_DOUBLE_EQ(mismatch.saved, c.saved);
        EXPECT_EQ(described(mismatch), c.items);
    }
}

// With both kinds in A each undo weighs only its own items, as the undo does: a seat's share
// gone names 000002 to the undo by positions, while the undo by comandas finds nothing amiss
// and runs.
TEST_F(UndoMismatchTest, OnAComandaWithBothKindsEachKindWeighsOnlyItsOwnItems)
{
    for (const bool comandasFirst : {true, false}) {
        SCOPED_TRACE(comandasFirst ? "comandas first" : "positions first");
        arrange();
        if (comandasFirst) {
            splitIntoComandas();
            splitAmongPositions();
        } else {
            splitAmongPositions();
            splitIntoComandas();
        }
        exec("DELETE FROM ITCOMANDAVEN WHERE NRPRODORIG = '000002' AND NRLUGARMESA = '02'");

        const UndoMismatch positions = expectSameVerdict(ShareOrigin::Positions, SaleA, A);
        EXPECT_EQ(described(positions), QStringList{"000002||2|3|saved"});
        const UndoMismatch comandas = expectSameVerdict(ShareOrigin::Comandas, SaleA, A);
        EXPECT_TRUE(comandas.items.isEmpty());
        EXPECT_DOUBLE_EQ(comandas.shares, 2);
        // Only the positions kind is left, still short of a seat.
        EXPECT_EQ(described(expectSameVerdict(ShareOrigin::Positions, SaleA, A)),
                  QStringList{"000002||2|3|saved"});
    }
}

// B only received a share: an undo by positions there refuses, as ever, and the lookup says
// the share came from A's comanda and has no saved row in B. A clean split refuses nothing.
TEST_F(UndoMismatchTest, AReceivedShareHasNoSavedRowAndACleanSplitNoMismatch)
{
    arrange();
    splitIntoComandas();
    const UndoMismatch received = expectSameVerdict(ShareOrigin::Positions, SaleB, B);
    EXPECT_EQ(described(received), QStringList{"000001|0000000012|1|0|unsaved"});

    for (const ShareOrigin kind : {ShareOrigin::Comandas, ShareOrigin::Positions}) {
        arrange();
        if (kind == ShareOrigin::Comandas)
            splitIntoComandas();
        else
            splitAmongPositions();
        const UndoMismatch clean = expectSameVerdict(kind, SaleA, A);
        EXPECT_TRUE(clean.items.isEmpty());
        EXPECT_DOUBLE_EQ(clean.shares, clean.saved);
    }
}

TEST_F(UndoMismatchTest, AFailedLookupAnswersNothing)
{
    arrange();
    splitAmongPositions();
    exec("DROP TABLE ITCMDVENORIG");
    EXPECT_FALSE(getUndoMismatch(ShareOrigin::Positions, Branch, SaleA, A).has_value());
}

} // namespace
} // namespace dc::test
