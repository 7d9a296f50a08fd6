/*
 * Drives setDividirConta, the split of marked items among chosen table positions, through the
 * SplitTest fixture: items are seeded with addItem, requested through marked and positionRows, and
 * read back with itemLines, rows, scalar and snapshot. itemLines rows read
 * number|quantity|discount|surcharge|position, and ITCMDVENORIG / ITCMDESTORIG hold the copies of
 * split items and components that the undo restores from. The tests pin down where remainders go,
 * how new numbers are drawn, which items are refused and listed, and that every refusal, stale or
 * malformed request, numbering failure, lock time-out or failing statement leaves the database as
 * it was.
 */
#include "SplitTestData.h"
#include "platform/db/FaultInjection.h"
#include "platform/db/engine/EngineFailure.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"

namespace dc::test {
namespace {

using SplitByPositions = SplitTest;

// Quantity 1 over three positions gives 0.333, 0.333 and 0.334, and the discount 0.10 gives 0.03,
// 0.03 and 0.04. The remainder goes to position 04 although it was listed first, and the new
// numbers 000002..000004 follow position order.
TEST_F(SplitByPositions, RemainderGoesToTheHighestChosenPosition)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00, .discount = 0.10});
    const QVariant answer =
        setDividirConta(marked({"000001"}), positionRows(4, {"04", "01", "03"}));

    EXPECT_EQ(refusedList(answer), QString());
    EXPECT_EQ(itemLines(), (QStringList{"000002|0.333|0.03|0|01", "000003|0.333|0.03|0|03",
                                        "000004|0.334|0.04|0|04"}));
    // The shares point back at their item, carry the split mark and one sequence number,
    // drawn past the one the item holds.
    EXPECT_EQ(rows("SELECT DISTINCT IDDIVIDECONTA, NRPRODORIG, NRSEQPRODCUP, VRPRECCOMVEN, "
                   "TXPRODCOMVEN FROM ITCOMANDAVEN"),
              QStringList{"S|000001|0000000002|3|texto"});
    // The split item's original row is kept with its full quantity for the undo.
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN, QTPRODCOMVEN FROM ITCMDVENORIG"), QStringList{"000001|1"});

    // The answer's first element is the refreshed item packet, here the three shares.
    const DataPacket items = DataPacket::fromVariant(answer.toList().value(0));
    EXPECT_EQ(items.rowCount(), 3);
}

TEST_F(SplitByPositions, ComponentRowsAreDividedAndSaved)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    exec("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', '0000000101', '000001', "
         "'0000000003', 1, 0.5, 0.10, 'Arroz', 'obs')");

    // Component quantities and discounts are divided with no remainder correction: 1/3 gives 0.333
    // three times and 0.10 gives 0.03 three times, while the unit price 0.5 is copied.
    setDividirConta(marked({"000001"}), positionRows(3, {"01", "02", "03"}));

    EXPECT_EQ(rows("SELECT NRPRODCOMVEN, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, "
                   "TXPRODCOMVENEST FROM ITCOMANDAEST ORDER BY NRPRODCOMVEN"),
              (QStringList{"000002|0.333|0.5|0.03|Arroz", "000003|0.333|0.5|0.03|Arroz",
                           "000004|0.333|0.5|0.03|Arroz"}));
    // The original component row is kept unchanged for the undo.
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN, QTPROCOMEST, VRDESITCOMEST FROM ITCMDESTORIG"),
              QStringList{"000001|1|0.1"});
}

TEST_F(SplitByPositions, RefusedItemsAreRestoredAndListedInRequestOrder)
{
    // 2 x 1.00 less 1.99 among three: the first share already nets 0.00 and fails.
    addItem({.number = "000001",
             .quantity = 2,
             .price = 1.00,
             .discount = 1.99,
             .product = "0000000002"});
    addItem({.number = "000002", .quantity = 1, .price = 5.00});
    // Every third of 0.02 cuts to 0.00.
    addItem({.number = "000003", .quantity = 1, .price = 0.02, .product = "0000000003"});

    const QVariant answer = setDividirConta(marked({"000001", "000002", "000003"}),
                                            positionRows(3, {"01", "02", "03"}));

    // Refused products are listed in request order, each followed by a carriage return.
    EXPECT_EQ(refusedList(answer), QString("1002 - Cerveja\r1003 - Bala\r"));
    // The refused items are back as they were, their reserved numbers skipped; 000002
    // stands split into 000007..000009.
    EXPECT_EQ(itemLines(),
              (QStringList{"000001|2|1.99|0|01", "000003|1|0|0|01", "000007|0.333|0|0|01",
                           "000008|0.333|0|0|02", "000009|0.334|0|0|03"}));
    // Only the item that stays split keeps an original copy, and the refused items leave no
    // components behind.
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN FROM ITCMDVENORIG"), QStringList{"000002"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAEST"), QStringList{"0"});
}

TEST_F(SplitByPositions, CorrectedLastShareThatNetsZeroRefusesTheItem)
{
    addItem({.number = "000001",
             .quantity = 2,
             .price = 1.00,
             .discount = 1.99,
             .product = "0000000002"});
    // Over two shares, the last share that takes the correction nets to zero, so the whole item is
    // refused, left intact and not copied.
    const QVariant answer = setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"}));
    EXPECT_EQ(refusedList(answer), QString("1002 - Cerveja\r"));
    EXPECT_EQ(itemLines(), QStringList{"000001|2|1.99|0|01"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCMDVENORIG"), QStringList{"0"});
}

TEST_F(SplitByPositions, NumbersAreTakenItemByItemInPositionOrder)
{
    addItem({.number = "000001", .quantity = 3, .price = 2.00});
    addItem({.number = "000002", .quantity = 3, .price = 4.00});

    // The request lists 000002 first, yet 000001's shares take the lower numbers, so request order
    // does not decide numbering. Each item's shares are numbered consecutively by position.
    setDividirConta(marked({"000002", "000001"}), positionRows(3, {"01", "02", "03"}));

    EXPECT_EQ(rows("SELECT NRPRODCOMVEN, NRPRODORIG, NRLUGARMESA FROM ITCOMANDAVEN "
                   "ORDER BY NRPRODCOMVEN"),
              (QStringList{"000003|000001|01", "000004|000001|02", "000005|000001|03",
                           "000006|000002|01", "000007|000002|02", "000008|000002|03"}));
}

TEST_F(SplitByPositions, OneChosenPositionMovesTheWholeItem)
{
    addItem({.number = "000001",
             .quantity = 2,
             .price = 3.00,
             .discount = 0.50,
             .surcharge = 0.25,
             .position = "01"});
    // With one position the whole quantity, discount and surcharge move to a single new row on
    // position 03.
    setDividirConta(marked({"000001"}), positionRows(3, {"03"}));
    EXPECT_EQ(itemLines(), QStringList{"000002|2|0.5|0.25|03"});
}

TEST_F(SplitByPositions, OnlyExactMarksCount)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    addItem({.number = "000002", .quantity = 1, .price = 3.00});
    // A lower-case "s" is no mark, neither on an item nor on a position.
    QVariant items = marked({"000001"});
    DataPacket packet = DataPacket::fromVariant(items);
    QList<QVariantList> itemRows = packet.rows();
    // Row 1 of the item packet is 000002, and row 2 of the position packet is position 03; both
    // carry the mark in lower case.
    itemRows[1][packet.fieldIndex("IDCHECK")] = QStringLiteral("s");
    QVariant positions = positionRows(3, {"01", "02"});
    DataPacket positionPacket = DataPacket::fromVariant(positions);
    QList<QVariantList> positionRowsList = positionPacket.rows();
    positionRowsList[2][0] = QStringLiteral("s");

    setDividirConta(DataPacket(packet.fields(), itemRows).toVariant(),
                    DataPacket(positionPacket.fields(), positionRowsList).toVariant());

    // Only 000001 is split, between 01 and 02; 000002 stays whole.
    EXPECT_EQ(itemLines(),
              (QStringList{"000002|1|0|0|01", "000003|0.5|0|0|01", "000004|0.5|0|0|02"}));
}

TEST_F(SplitByPositions, HeadCountIsRaisedNeverLoweredAndNullStaysNull)
{
    struct Case
    {
        const char* before;
        QStringList chosen;
        const char* after;
    };
    const Case cases[] = {
        {"1", {"01", "02", "03"}, "3"}, // raised to the positions in use
        {"5", {"01", "02"}, "5"},       // never lowered
        {"NULL", {"01", "02", "03"}, "<null>"},
    };
    for (const Case& c : cases) {
        // Each case resets the items and the head count, so the cases do not carry over into each
        // other.
        exec("DELETE FROM ITCOMANDAVEN");
        exec("DELETE FROM ITCMDVENORIG");
        // A NULL head count must stay NULL, which scalar shows as "<null>".
        exec(QString("UPDATE VENDAREST SET NRPESMESAVEN = %1").arg(c.before));
        addItem({.number = "000001", .quantity = 3, .price = 3.00});
        refusedList(setDividirConta(marked({"000001"}), positionRows(3, c.chosen)));
        EXPECT_EQ(scalar("SELECT NRPESMESAVEN FROM VENDAREST WHERE NRVENDAREST = '0000000001'"),
                  c.after)
            << c.before;
    }
}

TEST_F(SplitByPositions, RequestsThatWouldWriteNoSharesWriteNothing)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    const QString before = snapshot();
    // Both refusals answer a plain string and write nothing, so the screen can show the text as it
    // is.
    const QVariant noPosition = setDividirConta(marked({"000001"}), positionRows(3, {}));
    const QVariant noItem = setDividirConta(marked({}), positionRows(3, {"01", "02"}));
    EXPECT_EQ(noPosition.toString(), "Nenhuma posição escolhida para a divisão.");
    EXPECT_EQ(noItem.toString(), "Nenhum produto marcado para dividir.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitByPositions, StaleRequestWritesNothingAndNamesTheProduct)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00, .discount = 0.10});
    addItem({.number = "000002", .quantity = 2, .price = 3.00, .product = "0000000002"});
    const QVariant request = marked({"000001", "000002"});
    const QVariant positions = positionRows(2, {"01", "02"});

    // Another terminal changed the second item's quantity after the screen read it.
    exec("UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 3 WHERE NRPRODCOMVEN = '000002'");
    // The snapshot is taken after the outside change, so it covers only what the split itself
    // would write.
    QString before = snapshot();
    QVariant answer = setDividirConta(request, positions);
    EXPECT_EQ(answer.toString(), "O produto 1002 - Cerveja foi alterado em outro terminal. "
                                 "Atualize a comanda e tente novamente.");
    EXPECT_EQ(snapshot(), before);

    // ...or took it away.
    exec("DELETE FROM ITCOMANDAVEN WHERE NRPRODCOMVEN = '000002'");
    before = snapshot();
    answer = setDividirConta(request, positions);
    EXPECT_EQ(answer.toString(), "O produto 1002 - Cerveja não está mais na comanda. "
                                 "Atualize a comanda e tente novamente.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitByPositions, DifferencesBelowTheShownPrecisionDivideTheStoredValues)
{
    addItem({.number = "000001", .quantity = 1.0004, .price = 3.00, .discount = 0.104});
    // The screen shows 1.000 and 0.10; the split divides what is stored.
    DataPacket packet = DataPacket::fromVariant(marked({"000001"}));
    QList<QVariantList> itemRows = packet.rows();
    // The packet carries the rounded values the screen shows. The shares still sum to the stored
    // 1.0004 and 0.104, and the rounding does not count as a change from another terminal.
    itemRows[0][packet.fieldIndex("QTPRODCOMVEN")] = 1.0;
    itemRows[0][packet.fieldIndex("VRDESCCOMVEN")] = 0.10;
    refusedList(setDividirConta(DataPacket(packet.fields(), itemRows).toVariant(),
                                positionRows(2, {"01", "02"})));
    EXPECT_EQ(rows("SELECT ROUND(SUM(QTPRODCOMVEN), 6), ROUND(SUM(VRDESCCOMVEN), 6) "
                   "FROM ITCOMANDAVEN"),
              QStringList{"1.0004|0.104"});
}

TEST_F(SplitByPositions, MalformedRequestsAnswerTheirError)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    const QString before = snapshot();
    const DataPacket missingField({FieldDef::text("IDCHECK", 1)}, {{QStringLiteral("S")}});
    // A packet lacking the item number field is answered with an error that names the field.
    EXPECT_TRUE(setDividirConta(missingField.toVariant(), positionRows(2, {"01", "02"}))
                    .toString()
                    .contains("NRPRODCOMVEN"));
    // Input that is not a packet at all still answers a string rather than failing.
    EXPECT_EQ(setDividirConta(QVariant(QStringLiteral("lixo")), positionRows(2, {"01"})).typeId(),
              QMetaType::QString);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitByPositions, ExhaustedNumberingRollsBack)
{
    addItem({.number = "999998", .quantity = 1, .price = 3.00});
    const QString before = snapshot();
    // Starting at 999998, three shares cannot all be numbered within six digits. The answer is a
    // non-empty error string, and any number already drawn is rolled back.
    const QVariant answer =
        setDividirConta(markedItems(module(), "0001", "0000000001", "0000000101", {"999998"}),
                        positionRows(3, {"01", "02", "03"}));
    EXPECT_EQ(answer.typeId(), QMetaType::QString);
    EXPECT_FALSE(answer.toString().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SplitByPositions, NumberGeneratorFailureAnswersTheDatabaseTextAfterARollback)
{
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    // A counter table of another shape: the generator's first read fails in the database.
    exec("CREATE TABLE PIMPROXCODIGO (LAST_NUMBER INTEGER)");
    const QString before = snapshot();
    const QVariant answer = setDividirConta(marked({"000001"}), positionRows(2, {"01", "02"}));
    ASSERT_EQ(answer.typeId(), QMetaType::QString);
    // The engine's own words, which name the column it lacks.
    EXPECT_TRUE(answer.toString().contains(QStringLiteral("COUNTER_NAME"), Qt::CaseInsensitive))
        << answer.toString().toStdString();
    EXPECT_EQ(snapshot(), before);
    // The transaction must be closed as well as undone, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(connection().inTransaction());
}

// Another terminal that holds the branch (on SQLite, the file) longer than this one waits: the
// split and the undo answer the time-out text and leave nothing behind; afterwards they work.
TEST_F(SplitByPositions, WaitingLongerThanTheBusyTimeoutAnswersTheTimeOutTextAndRollsBack)
{
    addTwoItems();
    // The hook swaps in a connection string with a short busy timeout. resetDataModule and open
    // make the module reconnect through it.
    const ConnectionStringHook::Scoped shortWait(
        connectionStringHook,
        [text = connectionString("Busy Timeout=300")](const QString&) { return text; });
    resetDataModule();
    ensureDataModule().adcDividirConta.open();
    const QVariant request = marked({"000001", "000002"});
    const QVariant positions = positionRows(3, {"01", "02"});
    const QString before = snapshot();
    const QStringList items = itemLines();

    auto other = openConnection();
    other->beginTransaction();
    // The other connection takes the branch's writer lock inside its own transaction and holds it
    // until rollback.
    other->serializeWriters("0001");
    EXPECT_EQ(setDividirConta(request, positions), QVariant(lockTimedOutText()));
    EXPECT_FALSE(connection().inTransaction());
    other->rollback();
    EXPECT_EQ(snapshot(), before);

    // Once the lock is released the same request succeeds, so the time-out left no state that
    // blocks a retry.
    EXPECT_EQ(refusedList(setDividirConta(request, positions)), QString());
    const QString split = snapshot();
    other->beginTransaction();
    other->serializeWriters("0001");
    QVariantList holder{QVariant(), QVariant()};
    // The undo is also held off by the lock, and the split stays fully in place.
    EXPECT_EQ(setCancelaDivisao("0001", "0000000001", "0000000101", holder),
              QVariant(lockTimedOutText()));
    other->rollback();
    EXPECT_EQ(snapshot(), split);
    EXPECT_EQ(setCancelaDivisao("0001", "0000000001", "0000000101", holder), QVariant(true));
    EXPECT_EQ(itemLines(), items);
}

TEST_F(SplitByPositions, EveryFailingStatementLeavesTheDatabaseAsItWas)
{
    addTwoItems();
    const QVariant request = marked({"000001", "000002"});
    const QVariant positions = positionRows(3, {"01", "02", "03"});

    // The lambda reruns the whole split and returns its answer together with the item packet
    // refreshedItems derives from it, so the helper can compare the outcome after each failing
    // statement.
    expectEveryFailureRollsBack(
        [&] {
            const QVariant answer = setDividirConta(request, positions);
            return Outcome{answer, refreshedItems(answer)};
        },
        20);
}

} // namespace
} // namespace dc::test
