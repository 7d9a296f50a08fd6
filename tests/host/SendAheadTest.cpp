// On PostgreSQL the split's writes travel together and their answers are read later. The same
// random run of splits (among positions and into comandas) and undos, made once that way and
// once with every statement alone (Pipelining=False) on a second database, answers the same
// and leaves the same rows, time stamps aside. Registered on PostgreSQL only.

#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SaleDatabase.h"
#include "tests/support/TemporaryDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace dc::test {
namespace {

const QString Branch = QStringLiteral("0001");
const QString Sale = QStringLiteral("0000000001");
// ByPositions is only split among positions and ByComandas only into other comandas; Target starts
// with a COMANDAVEN row but no items, so every item it ever holds came from a split.
const QString ByPositions = QStringLiteral("0000000101");
const QString ByComandas = QStringLiteral("0000000102");
const QString Target = QStringLiteral("0000000103");

// Amounts that divide unevenly, so every split corrects a last share somewhere; one item
// of 0.01 that cannot be divided among several and is refused.
void fill(Connection& c)
{
    // Each row holds quantity, price, discount and surcharge, in the order they fill QTPRODCOMVEN,
    // VRPRECCOMVEN, VRDESCCOMVEN and VRACRCOMVEN; the last row is 1 x 0.01.
    const double amounts[][4] = {{3, 12.5, 1.0, 0.5},    {1, 89.9, 0.1, 0},    {2, 6.0, 0, 0.33},
                                 {0.75, 33.33, 0.07, 0}, {5, 4.99, 0.5, 0.05}, {1, 0.01, 0, 0}};
    c.beginTransaction();
    c.execDirect(QStringLiteral("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, "
                                "IDCOBTXSERV) VALUES ('0000000001', '1001', 'Prato', 'S')"));
    c.execDirect(
        QStringLiteral("INSERT INTO VENDAREST VALUES ('0001', '%1', '01', 1, 2)").arg(Sale));
    for (const QString& comanda : {ByPositions, ByComandas, Target}) {
        c.execDirect(QStringLiteral("INSERT INTO COMANDAVEN VALUES ('0001', '%1', '%2', '%2', '1')")
                         .arg(Sale, comanda));
        if (comanda == Target)
            continue;
        int n = 0;
        for (const auto& a : amounts) {
            // Numbers restart in each comanda, so both ByPositions and ByComandas hold items
            // 000001 to 000006.
            const QString number = QString::number(++n).rightJustified(6, QLatin1Char('0'));
            c.execDirect(
                QStringLiteral(
                    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                    "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                    "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                    "NRSEQPRODCOM, NRSEQPRODCUP, IDDIVIDECONTA, NRPEDIDOPIM) VALUES ('0001', "
                    "'%1', '%2', '%3', '0000000001', %4, %5, 'texto', '1', %6, '01', "
                    "'2026-12-12T19:00:00.000', 'S', '01', %7, '', '0000000001', 'N', 1)")
                    .arg(Sale, comanda, number)
                    .arg(a[0])
                    .arg(a[1])
                    .arg(a[2])
                    .arg(a[3]));
            c.execDirect(QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '%1', '%2', "
                                        "'%3', '0000000002', 1, 0, 0.10, 'Arroz', '')")
                             .arg(Sale, comanda, number));
        }
    }
    c.commit();
}

// The numbers the module lists for the comanda now, read from its NRPRODCOMVEN column; an answer
// that is not a packet gives an empty list.
QStringList itemNumbers(TrdmDividirConta& module, const QString& comanda)
{
    const QVariant answer = module.getItProdVend(Branch, Sale, comanda);
    if (!DataPacket::isPacket(answer))
        return {};
    const DataPacket items = DataPacket::fromVariant(answer);
    const int number = items.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    QStringList numbers;
    for (const QVariantList& row : items.rows())
        numbers << row.at(number).toString();
    return numbers;
}

// What a call answered, without the refreshed item list (its rows are compared in the tables).
QString summary(const QVariant& answer)
{
    // A list answer is summed up by its second element, so a split with nothing refused reads
    // exactly "split; refused: ", which the test looks for.
    if (answer.typeId() == QMetaType::QVariantList)
        return QStringLiteral("split; refused: ") + answer.toList().value(1).toString();
    return answer.toString();
}

// `steps` random calls on the database `connection` names; what each answered.
QStringList randomRun(const QString& connection, unsigned seed, int steps)
{
    // While the hook lives, the module asks for a connection string and gets `connection`, so one
    // run touches only one database.
    ConnectionStringHook::Scoped hook(connectionStringHook,
                                      [connection](const QString&) { return connection; });
    // A module left from the run on the other database would still hold its connection; resetting
    // first makes the next module connect through the hook.
    resetDataModule();
    TrdmDividirConta& module = ensureDataModule();
    module.adcDividirConta.open();
    // The same seed gives the same draws only while both runs see the same item lists: pick stops
    // drawing once full, so a list of different length shifts every later draw and the answers
    // part.
    std::mt19937 random(seed);
    // Walks `from` with a coin flip per entry until `most` are taken; if none were taken from a
    // non-empty list, one at random is, so a non-empty list always yields at least one.
    const auto pick = [&random](const QStringList& from, int most) {
        QStringList chosen;
        for (const QString& one : from)
            if (chosen.size() < most && random() % 2 == 0)
                chosen << one;
        if (chosen.isEmpty() && !from.isEmpty())
            chosen << from.at(static_cast<qsizetype>(random() % from.size()));
        return chosen;
    };
    QStringList answers;
    for (int step = 0; step < steps; ++step) {
        // Two empty slots handed to the undo calls.
        QVariantList holder{QVariant(), QVariant()};
        // Of the five outcomes, two split among positions, two split into comandas and one undoes
        // one of the two comandas, chosen by a coin.
        switch (random() % 5) {
        case 0:
        case 1: {
            const QStringList items = pick(itemNumbers(module, ByPositions), 4);
            const QStringList positions = pick({QStringLiteral("01"), QStringLiteral("02"),
                                                QStringLiteral("03"), QStringLiteral("04")},
                                               4);
            answers << summary(setDividirConta(
                markedItems(module, Branch, Sale, ByPositions, items), positionRows(4, positions)));
            break;
        }
        case 2:
        case 3: {
            const QStringList items = pick(itemNumbers(module, ByComandas), 3);
            // Target is always a destination; ByPositions is added on half of these steps.
            QList<QStringList> targets{{Branch, Sale, Target, QStringLiteral("0000000013")}};
            if (random() % 2 == 0)
                targets << QStringList{Branch, Sale, ByPositions, QStringLiteral("0000000012")};
            answers << summary(
                setDividirContaCMD(markedItems(module, Branch, Sale, ByComandas, items),
                                   targetRows(targets), QStringLiteral("0000000011")));
            break;
        }
        default:
            answers << summary(random() % 2 == 0
                                   ? setCancelaDivisao(Branch, Sale, ByPositions, holder)
                                   : setCancelaDivisaoCMD(Branch, Sale, ByComandas, holder));
            break;
        }
    }
    // Resetting at the end leaves no module bound to this database when the next run starts.
    resetDataModule();
    return answers;
}

// Every row of every table, the time stamps masked: a share's time is when it was written.
QString rowsWithoutTimes(Connection& connection)
{
    // Matches stamps such as 2026-12-12T19:00:00.000, with a T or a space and an optional
    // fraction.
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?"));
    return TemporaryDatabase::snapshot(connection).replace(time, QStringLiteral("<time>"));
}

TEST(SendAhead, WritesWhatStatementsSentOneByOneWrite)
{
    TemporaryDatabase together(TemporaryDatabase::Content::SaleTables, Backend::Postgres);
    TemporaryDatabase alone(TemporaryDatabase::Content::SaleTables, Backend::Postgres);
    fill(*together.connection);
    fill(*alone.connection);
    // Each seed runs on the rows the previous seed left, so the comparison after each seed covers
    // everything written so far.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const QStringList sentTogether = randomRun(together.connectionString(), seed, 25);
        const QStringList sentAlone =
            randomRun(alone.connectionString(QStringLiteral("Pipelining=False")), seed, 25);
        // Answers are compared step by step, so a difference shows which call parted.
        EXPECT_EQ(sentTogether, sentAlone);
        EXPECT_TRUE(sentTogether.contains(QStringLiteral("split; refused: ")))
            << "some split stood: " << sentTogether.join('\n').toStdString();
        EXPECT_EQ(rowsWithoutTimes(*together.connection), rowsWithoutTimes(*alone.connection));
    }
}

} // namespace
} // namespace dc::test
