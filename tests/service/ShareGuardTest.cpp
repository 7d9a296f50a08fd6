// The split writes what the share arithmetic works out: random sales run through the function
// and through real splits on the database, both kinds, people included, exact cents on and
// off; every share must agree to the cent, the dry run must answer the same shares, and the
// undo must give the items back as they were.

#include "SplitTestData.h"
#include "platform/db/Connection.h"
#include "service/DataModule.h"
#include "service/ShareArithmetic.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"
#include "shared/MemoryTable.h"
#include "shared/RowLayouts.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <random>

namespace dc::test {
namespace {

const QString Branch = QStringLiteral("0001");
const QString SourceSale = QStringLiteral("0000000001");
const QString Source = QStringLiteral("0000000101");
const QString SourceLabel = QStringLiteral("0000000012");
const QList<QStringList> Comandas{{Branch, SourceSale, Source, SourceLabel},
                                  {Branch, "0000000002", "0000000201", "0000000021"},
                                  {Branch, "0000000002", "0000000202", "0000000022"}};

enum class Kind
{
    Positions,
    Comandas,
    People
};

// "item|comanda|seat|quantity|discount|surcharge|TOTAL", to the decimals a till keeps.
QString shareLine(const QString& item, const QString& comanda, const QString& seat, double quantity,
                  double discount, double surcharge, double total)
{
    // Fixed decimals let doubles be compared as text and hide binary noise below the till's
    // precision. For example, quantity 0.3333, discount 0.033, surcharge 0 and total 1 give
    // "...|0.333|0.03|0.00|1.00".
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(item, comanda, seat)
        .arg(quantity, 0, 'f', 3)
        .arg(discount, 0, 'f', 2)
        .arg(surcharge, 0, 'f', 2)
        .arg(total, 0, 'f', 2);
}

class ShareGuard : public SplitTest
{
protected:
    // The fixed seed makes every run draw the same trials, so a failing trial number can be
    // replayed. Each test gets a fresh fixture and restarts the stream, while the second runTrials
    // call in a test continues it.
    std::mt19937 random{20261213};

    // uniform_int_distribution includes both bounds, so between(1, 5) can return 1 or 5 and
    // cents(1, 5) spans 0.01 to 0.05.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    double cents(int low, int high) { return between(low, high) / 100.0; }

    // One drawn request. It holds the marked item packet and target packet handed to the split,
    // plus for each target the comanda and seat its share is expected to land on. n is the number
    // of shares per item.
    struct Trial
    {
        Kind kind = Kind::Positions;
        QVariant items;
        QVariant targets;
        QStringList targetComandas; // per target, in walking order
        QStringList targetSeats;    // per target; empty: the item's own seat
        int n = 0;
    };

    // A fresh comanda of one to five items with amounts a till holds, some of them too small
    // or too discounted to split, a random choice marked.
    Trial arrange(Kind kind)
    {
        // Emptying the item, component and original-copy tables first gives each trial a comanda
        // of its own. This keeps before/after rows and snapshots from mixing trials.
        for (const char* table : {"ITCOMANDAVEN", "ITCOMANDAEST", "ITCMDVENORIG", "ITCMDESTORIG"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        const int count = between(1, 5);
        QStringList marked;
        for (int i = 1; i <= count; ++i) {
            ItemSpec item;
            item.number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            const QList<double> quantities{1, 2, 3, 0.5, 1.5, 0.25, 7};
            item.quantity =
                between(0, 3) == 0 ? between(1, 9999) / 1000.0 : quantities.at(between(0, 6));
            // One price in six is only 1 to 5 cents, so its shares can cut to zero and be refused.
            item.price = between(0, 5) == 0 ? cents(1, 5) : cents(1, 30000);
            // The gross is truncated to cents, and the discount is 0% to 110% of it, so some
            // discounts exceed the item's gross. For example, gross 3.00 drawn at 110 gives
            // floor(330)/100 = 3.30.
            const double gross = std::floor(item.quantity * item.price * 100) / 100;
            if (between(0, 2) == 0)
                item.discount = std::floor(gross * between(0, 110)) / 100;
            if (between(0, 2) == 0)
                item.surcharge = cents(0, 1000);
            item.position = QStringLiteral("%1").arg(between(1, 4), 2, 10, QLatin1Char('0'));
            addItem(item);
            // About half the items also get a component row on the source comanda, so component
            // splitting and its undo run too.
            if (between(0, 1) == 0)
                exec(QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', "
                                    "'0000000101', '%1', '0000000003', 1, 0.5, 0.10, 'x', 'y')")
                         .arg(item.number));
            if (between(0, 2) > 0)
                marked << item.number;
        }
        // Item 000001 always exists because count is at least 1, so the request is never empty.
        // Empty requests are covered by DryRunRefusesWhatTheSplitRefuses.
        if (marked.isEmpty())
            marked << QStringLiteral("000001");

        Trial trial;
        trial.kind = kind;
        trial.items = this->marked(marked);
        QList<QStringList> targets;
        if (kind == Kind::Positions) {
            QStringList chosen;
            // Each of six positions is chosen with even odds; "03" stands in when none comes up,
            // so at least one share exists.
            for (int p = 1; p <= 6; ++p) {
                if (between(0, 1) == 0)
                    chosen << QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
            }
            if (chosen.isEmpty())
                chosen << QStringLiteral("03");
            trial.targets = positionRows(6, chosen);
            // Position shares stay on the source comanda and take the seats in the order
            // positionTargetOrder walks them, so share k maps to targetSeats[k].
            trial.targetSeats = positionTargetOrder(chosen);
            trial.n = static_cast<int>(chosen.size());
            for (int k = 0; k < trial.n; ++k)
                trial.targetComandas << Source;
            return trial;
        }
        // People trials always target the source comanda itself, two to six times. Comanda trials
        // draw one to four rows from Comandas with repeats allowed. targetSeats stays empty, so
        // each share keeps its item's seat.
        trial.n = kind == Kind::People ? between(2, 6) : between(1, 4);
        for (int k = 0; k < trial.n; ++k) {
            targets << (kind == Kind::People ? Comandas.at(0) : Comandas.at(between(0, 2)));
            trial.targetComandas << targets.last().at(2);
        }
        trial.targets = targetRows(targets);
        return trial;
    }

    // What the function answers for the request, as the screen would ask it.
    SharePlan expectedPlan(const Trial& trial, bool exact)
    {
        // The plan is built from the same packet the split receives, so both see identical items
        // and order.
        MemoryTable items;
        items.loadFromVariant(trial.items);
        ShareRequest request;
        request.items = shareItemsFromTable(items);
        request.targets = trial.n;
        request.exactCents = exact;
        return planShares(request);
    }

    QStringList expectedLines(const Trial& trial, const SharePlan& plan)
    {
        const DataPacket items = DataPacket::fromVariant(trial.items);
        QStringList lines;
        for (const ShareItemOutcome& outcome : plan.items) {
            if (outcome.refused)
                continue;
            const int row = outcome.item; // the request keeps the packet's order
            const QString number = items.value(row, QStringLiteral("NRPRODCOMVEN")).toString();
            const QString seat = items.value(row, QStringLiteral("NRLUGARMESA")).toString();
            // plan.shares is one flat list: each accepted item's plan.targets shares sit
            // contiguously from firstShare, and the k-th goes to the k-th target.
            for (int k = 0; k < plan.targets; ++k) {
                const Share& share = plan.shares.at(outcome.firstShare + k);
                lines << shareLine(number, trial.targetComandas.at(k),
                                   trial.targetSeats.isEmpty() ? seat : trial.targetSeats.at(k),
                                   share.QTPRODCOMVEN, share.VRDESCCOMVEN, share.VRACRCOMVEN,
                                   share.TOTAL);
            }
        }
        // Sorting makes the comparison ignore the order rows are written or read in.
        lines.sort();
        return lines;
    }

    // The shares as the database holds them, TOTAL as the item grid computes it.
    QStringList storedLines()
    {
        QSqlQuery query(connection().database());
        // Share rows are those marked IDDIVIDECONTA = 'S'. The originating item number is
        // whichever of NRPRODORIG and NRPRODCOMORI is not null, so both split kinds are read by
        // one query.
        EXPECT_TRUE(query.exec(QStringLiteral(
            "SELECT COALESCE(NRPRODORIG, NRPRODCOMORI), NRCOMANDA, NRLUGARMESA, QTPRODCOMVEN, "
            "VRPRECCOMVEN, VRDESCCOMVEN, VRACRCOMVEN FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S'")));
        QStringList lines;
        while (query.next()) {
            const double q = query.value(3).toDouble();
            const double d = query.value(5).toDouble();
            const double a = query.value(6).toDouble();
            // TOTAL is recomputed from the stored quantity, price, discount and surcharge, so the
            // stored fields must reproduce the planned total.
            lines << shareLine(query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toString(), q, d, a,
                               itemLineTotal(q, query.value(4).toDouble(), d, a));
        }
        lines.sort();
        return lines;
    }

    // This reads the dry run's shares packet into the same line format, so it can be compared with
    // the plan without touching the database.
    static QStringList packetLines(const QVariant& packet)
    {
        const DataPacket shares = DataPacket::fromVariant(packet);
        QStringList lines;
        for (int r = 0; r < shares.rowCount(); ++r) {
            auto text = [&](const char* field) {
                return shares.value(r, QString::fromLatin1(field)).toString();
            };
            auto number = [&](const char* field) {
                return shares.value(r, QString::fromLatin1(field)).toDouble();
            };
            lines << shareLine(text("NRPRODCOMVEN"), text("NRCOMANDA"), text("NRLUGARMESA"),
                               number("QTPRODCOMVEN"), number("VRDESCCOMVEN"),
                               number("VRACRCOMVEN"), number("TOTAL"));
        }
        lines.sort();
        return lines;
    }

    QStringList sourceRows()
    {
        // The order is fixed and the sequence number and entry time are included, so the undo must
        // restore every one of these fields, not just the amounts.
        return rows(QStringLiteral(
            "SELECT NRCOMANDA, NRPRODCOMVEN, QTPRODCOMVEN, VRPRECCOMVEN, VRDESCCOMVEN, "
            "VRACRCOMVEN, NRLUGARMESA, IDDIVIDECONTA, NRSEQPRODCUP, DTHRINCOMVEN "
            "FROM ITCOMANDAVEN ORDER BY NRCOMANDA, NRPRODCOMVEN"));
    }

    // Per item whose split stands: quantity and discount kept, the surcharge grown by exactly
    // the cents added, and with exact cents the shares' TOTALs adding up to the item's.
    void expectConservation(const Trial& trial, const SharePlan& plan, bool exact)
    {
        MemoryTable items;
        items.loadFromVariant(trial.items);
        const QList<ShareItem> request = shareItemsFromTable(items);
        for (const ShareItemOutcome& outcome : plan.items) {
            if (outcome.refused)
                continue;
            const ShareItem& item = request.at(outcome.item);
            // The sums are rounded in SQL and joined with '|' so one scalar carries all three,
            // free of floating-point residue.
            const QString sums = scalar(
                QStringLiteral("SELECT ROUND(SUM(QTPRODCOMVEN), 3) || '|' || "
                               "ROUND(SUM(VRDESCCOMVEN), 2) || '|' || ROUND(SUM(VRACRCOMVEN), 2) "
                               "FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S' AND "
                               "COALESCE(NRPRODORIG, NRPRODCOMORI) = '%1'")
                    .arg(item.NRPRODCOMVEN));
            const QStringList parts = sums.split(QLatin1Char('|'));
            // ASSERT ends this helper for the current trial when the sums do not come back as
            // three parts.
            ASSERT_EQ(parts.size(), 3) << sums.toStdString();
            EXPECT_DOUBLE_EQ(parts[0].toDouble(), item.QTPRODCOMVEN)
                << item.NRPRODCOMVEN.toStdString();
            EXPECT_DOUBLE_EQ(parts[1].toDouble(), item.VRDESCCOMVEN);
            // Exact-cents mode may add cents to the surcharge so the shares add up; without it, no
            // cents may be added.
            EXPECT_NEAR(parts[2].toDouble(), item.VRACRCOMVEN + outcome.centsAdded, 1e-9);
            if (exact)
                EXPECT_NEAR(outcome.sharesTotal, outcome.TOTAL, 1e-9);
            else
                EXPECT_EQ(outcome.centsAdded, 0);
        }
    }

    void runTrials(Kind kind, bool exact, int trials)
    {
        // The module and the plan are put in the same exact-cents mode; otherwise the stored
        // shares would not match the expected ones.
        module().setExactCents(exact);
        for (int t = 0; t < trials; ++t) {
            SCOPED_TRACE(
                QStringLiteral("trial %1, exact cents %2").arg(t).arg(exact).toStdString());
            const Trial trial = arrange(kind);
            const SharePlan plan = expectedPlan(trial, exact);
            const QStringList expected = expectedLines(trial, plan);
            const QStringList before = sourceRows();
            // The whole-database snapshot is taken after the items are arranged, so any difference
            // afterwards comes from the dry run.
            const QString wholeBefore = snapshot();

            const QVariant dry = kind == Kind::Positions
                                     ? dryRunDividirConta(trial.items, trial.targets)
                                     : dryRunDividirContaCMD(trial.items, trial.targets);
            // A successful dry run answers a map holding the shares packet and the refused text. A
            // string here means it failed, and the rest of the trial is meaningless.
            ASSERT_EQ(dry.typeId(), QMetaType::QVariantMap) << dry.toString().toStdString();
            EXPECT_EQ(snapshot(), wholeBefore) << "the dry run wrote";
            EXPECT_EQ(packetLines(dry.toMap().value(QStringLiteral("shares"))), expected);
            EXPECT_EQ(dry.toMap().value(QStringLiteral("refused")).toString(), plan.refused);

            const QVariant answer =
                kind == Kind::Positions
                    ? setDividirConta(trial.items, trial.targets)
                    : setDividirContaCMD(trial.items, trial.targets, SourceLabel);
            EXPECT_EQ(refusedList(answer), plan.refused);
            EXPECT_EQ(storedLines(), expected);
            expectConservation(trial, plan, exact);

            // The undo receives a two-element holder whose contents this test does not check. It
            // must answer true and bring the source rows back unchanged.
            QVariantList holder{QVariant(), QVariant()};
            const QVariant undone = kind == Kind::Positions
                                        ? setCancelaDivisao(Branch, SourceSale, Source, holder)
                                        : setCancelaDivisaoCMD(Branch, SourceSale, Source, holder);
            EXPECT_EQ(undone, QVariant(true)) << undone.toString().toStdString();
            EXPECT_EQ(sourceRows(), before);
        }
    }
};

TEST_F(ShareGuard, SplitAmongPositionsWritesWhatTheArithmeticAnswers)
{
    runTrials(Kind::Positions, false, 25);
    runTrials(Kind::Positions, true, 25);
}

TEST_F(ShareGuard, SplitIntoComandasWritesWhatTheArithmeticAnswers)
{
    runTrials(Kind::Comandas, false, 25);
    runTrials(Kind::Comandas, true, 25);
}

TEST_F(ShareGuard, SplitAmongPeopleWritesWhatTheArithmeticAnswers)
{
    runTrials(Kind::People, false, 25);
    runTrials(Kind::People, true, 25);
}

// A request the split refuses, the dry run refuses with the same text, writing nothing.
TEST_F(ShareGuard, DryRunRefusesWhatTheSplitRefuses)
{
    // Every case is evaluated once, while the list is built, with the dry run before its split.
    addItem({.number = "000001", .quantity = 1, .price = 3.00});
    const QVariant unmarked = marked({});
    // The target comanda 0000000299 is one the test name says does not exist.
    const QVariant gone = targetRows({{Branch, "0000000002", "0000000299", "0000000029"}});
    const QString before = snapshot();
    struct Case
    {
        const char* name;
        QVariant dry;
        QVariant split;
    };
    const QList<Case> cases{
        {"nothing marked", dryRunDividirConta(unmarked, positionRows(2, {"01", "02"})),
         setDividirConta(unmarked, positionRows(2, {"01", "02"}))},
        {"no position chosen", dryRunDividirConta(marked({"000001"}), positionRows(2, {})),
         setDividirConta(marked({"000001"}), positionRows(2, {}))},
        {"a target comanda that does not exist", dryRunDividirContaCMD(marked({"000001"}), gone),
         setDividirContaCMD(marked({"000001"}), gone, SourceLabel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal answers a string, and the dry run's text must equal the split's exactly.
        EXPECT_EQ(c.dry.typeId(), QMetaType::QString);
        EXPECT_EQ(c.dry, c.split);
    }
    // One snapshot after all cases shows that neither the dry runs nor the splits wrote anything.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace dc::test
