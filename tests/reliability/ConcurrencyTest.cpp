// Several terminals, each a `dividirconta` process after another, split and undo items of one
// sale on one SQLite file at the same time, every request read afresh. Nothing may crash, no
// lock error may reach an operator, an undo may never be refused when nothing is wrong, and
// afterwards every item is whole or exactly split, and undoing everything gives the sale
// back. DC_CONCURRENCY_SECONDS runs it longer; DC_RELIABILITY_SEED repeats the choices.

#include "ChildRequests.h"
#include "SaleLedger.h"
#include "tests/support/TemporaryDatabase.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dc::test {
namespace {

// The refusals a terminal whose request went stale may get: another terminal split the item
// first, changed it, or took it away.
bool isStaleRefusal(const QByteArray& out)
{
    const QString text = QString::fromUtf8(out);
    return text.contains(QStringLiteral("não está na comanda")) ||
           text.contains(QStringLiteral("não está mais na comanda")) ||
           text.contains(QStringLiteral("foi alterado em outro terminal"));
}

struct Terminal
{
    std::unique_ptr<QProcess> program;
    QStringList request;
    bool split = false;
};

TEST(ConcurrencyTest, TerminalsSplittingAndUndoingOneSaleLoseNothing)
{
    TemporaryDatabase database;
    Connection& connection = *database.connection;
    const SaleLedger ledger(connection, 12);
    const QString initial = SaleLedger::saleRows(connection);
    const QString path = database.path();
    std::mt19937 random(reliabilitySeed());
    QStringList numbers;
    for (const LedgerItem& item : ledger.items())
        numbers << item.number;

    const int seconds = secondsFrom("DC_CONCURRENCY_SECONDS", 10);
    std::vector<Terminal> terminals(4);
    QStringList failures;
    int splits = 0, staleSplits = 0, undos = 0, refusedUndos = 0;
    bool stopping = false;
    QEventLoop loop;

    // Every share stays in the comanda, so undoing by positions always finds the sums of its
    // own kind equal; the comanda mostly holds both kinds at once, and the undo then leaves the
    // shares of the people splits alone.
    auto start = [&](Terminal& terminal) {
        const int choice = std::uniform_int_distribution<int>(0, 9)(random);
        terminal.split = choice < 7;
        const QStringList marked =
            pick(numbers, std::uniform_int_distribution<int>(1, 3)(random), random);
        terminal.request = choice < 5   ? splitRequest(path, SplitMode::Positions, marked, random)
                           : choice < 7 ? splitRequest(path, SplitMode::People, marked, random)
                                        : undoRequest(path, SplitMode::Positions);
        terminal.program->start(QStringLiteral(DIVIDIRCONTA_PROGRAM), terminal.request);
    };
    auto running = [&] {
        for (const Terminal& t : terminals)
            if (t.program->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    auto finished = [&](Terminal& terminal) {
        QProcess& p = *terminal.program;
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        const QString what = terminal.request.join(QLatin1Char(' ')) +
                             QStringLiteral("\n  exit %1: %2 %3")
                                 .arg(p.exitCode())
                                 .arg(QString::fromUtf8(out.left(300)), QString::fromUtf8(err));
        if (p.exitStatus() == QProcess::CrashExit)
            failures << QStringLiteral("crashed: ") + what;
        else if (terminal.split && p.exitCode() == 0 && isSplitAnswer(out))
            ++splits;
        else if (terminal.split && p.exitCode() == 1 && isStaleRefusal(out))
            ++staleSplits;
        else if (!terminal.split && p.exitCode() == 0 && isUndoDone(out))
            ++undos;
        else if (!terminal.split && p.exitCode() == 0 && isUndoRefused(out))
            ++refusedUndos;
        else
            failures << what;
        if (!stopping)
            start(terminal);
        else if (!running())
            loop.quit();
    };
    for (Terminal& terminal : terminals) {
        terminal.program = std::make_unique<QProcess>();
        QObject::connect(terminal.program.get(), &QProcess::finished, &loop,
                         [&terminal, &finished] { finished(terminal); });
        QObject::connect(terminal.program.get(), &QProcess::errorOccurred, &loop,
                         [&](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 failures << QStringLiteral("could not start the program");
                                 loop.quit();
                             }
                         });
        start(terminal);
    }
    QTimer::singleShot(seconds * 1000, &loop, [&] {
        stopping = true;
        if (!running())
            loop.quit();
    });
    loop.exec();
    for (Terminal& terminal : terminals)
        terminal.program->waitForFinished(60000);

    std::printf("%d splits, %d stale splits refused, %d undos, %d refused\n", splits, staleSplits,
                undos, refusedUndos);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_GT(splits, 0);
    EXPECT_GT(undos, 0);
    ASSERT_EQ(SaleLedger::integrity(connection), "ok");
    const SaleLedger::Inspection after = ledger.inspect(connection);
    EXPECT_TRUE(after.problems.isEmpty()) << after.problems.join('\n').toStdString();

    // Each undo takes back its own kind of split: the one by positions first, then the one by
    // comandas (which, on a comanda left with its kind alone, finds its sums equal) give the
    // sale back.
    for (const SplitMode kind : {SplitMode::Positions, SplitMode::People}) {
        const ChildRun undo = runChild(undoRequest(path, kind));
        ASSERT_TRUE(isUndoDone(undo.out)) << undo.describe({"undo"}).toStdString();
    }
    EXPECT_EQ(SaleLedger::saleRows(connection), initial);
}

} // namespace
} // namespace dc::test
