// A split or undo killed with SIGKILL at a random moment, over and over, on one SQLite file:
// after every kill the file is sound and every item is whole or exactly split.
// DC_CRASH_SECONDS runs it longer; DC_RELIABILITY_SEED repeats a run.

#include "ChildRequests.h"
#include "SaleLedger.h"
#include "tests/support/TemporaryDatabase.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dc::test {
namespace {

TEST(CrashTest, EveryKillLeavesEachItemWholeOrExactlySplit)
{
    TemporaryDatabase database;
    Connection& connection = *database.connection;
    const SaleLedger ledger(connection, 40);
    const QString initial = SaleLedger::saleRows(connection);
    const QString path = database.path();
    std::mt19937 random(reliabilitySeed());
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    auto uniform = [&](qint64 low, qint64 high) {
        return static_cast<int>(
            std::uniform_int_distribution<qint64>(low, std::max(low, high))(random));
    };

    const int seconds = secondsFrom("DC_CRASH_SECONDS", 8);
    QElapsedTimer clock;
    clock.start();
    SplitMode mode = SplitMode::Positions;
    qint64 fullSplit = 0;
    qint64 fullUndo = 0;
    int kills = 0;
    int killsThatChangedTheSale = 0;
    int finished = 0;
    while (clock.elapsed() < seconds * 1000) {
        const SaleLedger::Inspection before = ledger.inspect(connection);
        if (before.split.isEmpty())
            mode = static_cast<SplitMode>(std::uniform_int_distribution<int>(0, 2)(random));
        const bool split = before.split.isEmpty() || (!before.whole.isEmpty() && chance(0.5));
        const QStringList request =
            split ? splitRequest(path, mode, pick(before.whole, uniform(1, 12), random), random)
                  : undoRequest(path, mode);
        qint64& full = split ? fullSplit : fullUndo;
        // The first run of each kind finishes, to learn how long the whole request takes; most
        // kills then land in its second half, past the program's start-up, in the work.
        const int killAfter =
            full == 0 ? -1 : (chance(0.2) ? uniform(0, full) : uniform(full / 2, full + 3));
        const ChildRun run = runChild(request, killAfter);
        ASSERT_FALSE(run.crashed) << run.describe(request).toStdString();
        if (run.killed) {
            ++kills;
            ++full; // so that a slower machine still lets some requests finish
        } else {
            ++finished;
            full = run.milliseconds;
            // Alone on the file, a request read afresh is never refused.
            ASSERT_EQ(run.exitCode, 0) << run.describe(request).toStdString();
            ASSERT_TRUE(split ? isSplitAnswer(run.out) : isUndoDone(run.out))
                << run.describe(request).toStdString();
        }

        ASSERT_EQ(SaleLedger::integrity(connection), "ok") << run.describe(request).toStdString();
        const SaleLedger::Inspection after = ledger.inspect(connection);
        ASSERT_TRUE(after.problems.isEmpty()) << after.problems.join('\n').toStdString() << "\n"
                                              << run.describe(request).toStdString();
        if (run.killed && after.split != before.split)
            ++killsThatChangedTheSale;
    }
    std::printf("%d kills (%d after the commit), %d requests finished; split %lld ms, undo %lld "
                "ms\n",
                kills, killsThatChangedTheSale, finished, static_cast<long long>(fullSplit),
                static_cast<long long>(fullUndo));
    EXPECT_GT(kills, 0);

    // Undoing whatever stands gives the sale back as it was written.
    const ChildRun undo = runChild(undoRequest(path, mode));
    ASSERT_TRUE(isUndoDone(undo.out)) << undo.describe({"undo"}).toStdString();
    EXPECT_EQ(SaleLedger::saleRows(connection), initial);
}

} // namespace
} // namespace dc::test
