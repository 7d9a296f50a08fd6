/*
 * Tests setDividirContaCMD, which splits the marked items of comanda 0000000101 among a list of
 * target comanda rows, on the sale data the SplitTest fixture seeds. Each test adds items with
 * addItem and builds the request with marked() and targetRows(). It then checks the answer and the
 * tables. A split that stands answers a list holding the refreshed items packet and the refused
 * text. A request refused as a whole answers one error string and writes nothing. The last test
 * makes each statement of the split fail in turn.
 */
#include "SplitTestData.h"
#include "platform/db/FaultInjection.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "shared/DataPacket.h"

namespace dc::test {
namespace {

using SplitIntoComandas = SplitTest;

// Target rows give branch, sale, comanda and label. Source is the comanda the items come from, so
// listing it several times splits among people in place.
const QStringList Source{"0001", "0000000001", "0000000101", "0000000012"};
// Comanda 0000000201 of sale 0000000002; Third below is comanda 0000000202 of the same sale.
const QStringList Other{"0001", "0000000002", "0000000201", "0000000021"};
const QStringList Third{"0001", "0000000002", "0000000202", "0000000022"};

TEST_F(SplitIntoComandas, SplitAmongPeopleKeepsTheSharesInTheSourceComanda)
{
    // Three shares of quantity 1 and discount 0.10: the first two take the cut values 0.333 and
    // 0.03, and the last takes the remainder, 0.334 and 0.04, so the shares add back to 1 and
    // 0.10.
    addItem({.number = "000001", .quantity = 1, .price = 3.00, .discount = 0.10, .position = "02"});
    addItem({.number = "000002", .quantity = 1, .price = 9.00});

    // The last argument is the source comanda's label, which each share keeps in DSCOMANDAORI.
    const QVariant answer =
        setDividirContaCMD(marked({"000001"}), targetRows({Source, Source, Source}), "0000000012");

    EXPECT_EQ(refusedList(answer), QString());
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN, ROUND(QTPRODCOMVEN, 6), ROUND(VRDESCCOMVEN, 6), "
                   "NRLUGARMESA, IDDIVIDECONTA, NRCOMANDAORI, NRPRODCOMORI, DSCOMANDAORI, "
                   "COALESCE(NRPRODORIG, '-') FROM ITCOMANDAVEN ORDER BY NRPRODCOMVEN"),
              (QStringList{"000002|1|0|01|N|<null>|<null>|<null>|-",
                           "000003|0.333|0.03|02|S|0000000101|000001|0000000012|-",
                           "000004|0.333|0.03|02|S|0000000101|000001|0000000012|-",
                           "000005|0.334|0.04|02|S|0000000101|000001|0000000012|-"}));
    // The head count belongs to splits among positions only.
    EXPECT_EQ(scalar("SELECT NRPESMESAVEN FROM VENDAREST WHERE NRVENDAREST = '0000000001'"), "1");
    // Four rows: the unmarked item 000002 and the three shares, numbered on from it as 000003 to
    // 000005.
    const DataPacket items = DataPacket::fromVariant(answer.toList().value(0));
    EXPECT_EQ(items.rowCount(), 4);
}

TEST_F(SplitIntoComandas, EachTargetComandaNumbersItsOwnShares)
{
    addItem({.number = "000001", .quantity = 1, .price = 10.00, .discount = 0.05});
    // Both comandas already hold an item 000001, so each target numbers its share 000002 by its
    // own count.
    addItem({.number = "000001", .quantity = 1, .price = 4.00}, "0000000002", "0000000201");
    exec("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', '0000000101', '000001', "
         "'0000000003', 1, 0.5, 0.10, 'Arroz', 'obs')");

    // Two targets halve the item: quantity 0.5 each, with discount 0.02 and then the remainder
    // 0.03. The component's quantity 1 and discount 0.10 halve to 0.5 and 0.05 in each comanda.
    refusedList(setDividirContaCMD(marked({"000001"}), targetRows({Source, Other}), "0000000012"));

    EXPECT_EQ(rows("SELECT NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, ROUND(QTPRODCOMVEN, 6), "
                   "ROUND(VRDESCCOMVEN, 6) FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S' "
                   "ORDER BY NRCOMANDA"),
              (QStringList{"0000000001|0000000101|000002|0.5|0.02",
                           "0000000002|0000000201|000002|0.5|0.03"}));
    EXPECT_EQ(rows("SELECT NRCOMANDA, NRPRODCOMVEN, QTPROCOMEST, VRDESITCOMEST FROM ITCOMANDAEST "
                   "ORDER BY NRCOMANDA"),
              (QStringList{"0000000101|000002|0.5|0.05", "0000000201|000002|0.5|0.05"}));
    // Only the split item is saved, and only once, however many targets took shares.
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN FROM ITCMDVENORIG"), QStringList{"000001"});
}

TEST_F(SplitIntoComandas, RefusedItemIsPutBackAndItsSharesRemovedEverywhere)
{
    // Product 0000000003 is the fixture's 1003 - Bala. Its 0.02 total, split three ways, ends
    // refused.
    addItem({.number = "000001", .quantity = 1, .price = 0.02, .product = "0000000003"});
    const QString before = snapshot();

    const QVariant answer =
        setDividirContaCMD(marked({"000001"}), targetRows({Other, Source, Other}), "0000000012");

    // The refused entry gives the product's code and name, ended by a carriage return. Refusing
    // one item is not an error, so the answer is still a list.
    EXPECT_EQ(refusedList(answer), QString("1003 - Bala\r"));
    // The item is back in its comanda with its first values at position 01, and the shares written
    // to comanda 0000000201 are gone.
    EXPECT_EQ(itemLines(), QStringList{"000001|1|0|0|01"});
    EXPECT_EQ(itemLines("0000000201"), QStringList());
    // No saved copy remains for a refused item.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCMDVENORIG"), QStringList{"0"});
    EXPECT_NE(snapshot(), before); // the numbering moved on; nothing else
}

TEST_F(SplitIntoComandas, StaleOrCancelledItemsRefuseTheWholeRequest)
{
    struct Case
    {
        const char* change;
        const char* answer;
    };
    const Case cases[] = {
        {"UPDATE ITCOMANDAVEN SET VRDESCCOMVEN = 0.5 WHERE NRPRODCOMVEN = '000002'",
         "O produto 1002 - Cerveja foi alterado em outro terminal. Atualize a comanda e tente "
         "novamente."},
        {"UPDATE ITCOMANDAVEN SET IDSTPRCOMVEN = '6' WHERE NRPRODCOMVEN = '000002'",
         "O produto 1002 - Cerveja não está mais na comanda. Atualize a comanda e tente "
         "novamente."},
    };
    for (const Case& c : cases) {
        // Both cases add the same item numbers, so the previous case's rows are cleared first.
        exec("DELETE FROM ITCOMANDAVEN");
        addItem({.number = "000001", .quantity = 1, .price = 3.00});
        addItem({.number = "000002", .quantity = 2, .price = 3.00, .product = "0000000002"});
        const QVariant request = marked({"000001", "000002"});
        // The change comes after marked() has read the items, so the request carries values the
        // database no longer holds. The whole request is refused with the product named, and item
        // 000001 is not split either.
        exec(c.change);
        const QString before = snapshot();
        EXPECT_EQ(setDividirContaCMD(request, targetRows({Source, Other}), "0000000012"),
                  QVariant(QString::fromUtf8(c.answer)));
        EXPECT_EQ(snapshot(), before) << c.change;
    }
    const QString before = snapshot();
    // An empty mark list is also refused as a whole and writes nothing.
    EXPECT_EQ(setDividirContaCMD(marked({}), targetRows({Other}), "0000000012"),
              QVariant(QStringLiteral("Nenhum produto marcado para dividir.")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitIntoComandas, EmptyTargetsWriteNothing)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    const QString before = snapshot();
    EXPECT_EQ(setDividirContaCMD(marked({"000001"}), targetRows({}), "0000000012").toString(),
              "Nenhuma comanda de destino para a divisão.");
    // A target packet without the key columns is refused with a text that names CDFILIAL.
    const DataPacket noKeys({FieldDef::text("DSCOMANDA", 50)}, {{QStringLiteral("x")}});
    EXPECT_TRUE(setDividirContaCMD(marked({"000001"}), noKeys.toVariant(), "0000000012")
                    .toString()
                    .contains("CDFILIAL"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitIntoComandas, EveryFailingStatementLeavesEveryComandaAsItWas)
{
    addTwoItems();
    addItem({.number = "000001", .quantity = 1, .price = 4.00}, "0000000002", "0000000201");
    const QVariant request = marked({"000001", "000002"});
    const QVariant targets = targetRows({Source, Other, Third});

    // Two items, one with a component, go to three targets. The call must run clean only once the
    // failing statement number passes 20.
    expectEveryFailureRollsBack(
        [&] {
            const QVariant answer = setDividirContaCMD(request, targets, "0000000012");
            // refreshedItems yields an invalid variant when the answer is an error text, which the
            // helper expects for failures before the commit.
            return Outcome{answer, refreshedItems(answer)};
        },
        20);
}

} // namespace
} // namespace dc::test
