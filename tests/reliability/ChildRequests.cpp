/*
 * Builds dividirconta command lines for splits and undos on the ledger's sale, runs the program as
 * a child process, and reads its JSON answers. Split and undo requests share SaleLedger's branch,
 * sale and comanda keys. Random choices come from the caller's mt19937, so one seed repeats a
 * whole run. runChild captures each run in a ChildRun, whose standard output the answer checks
 * parse.
 */
#include "ChildRequests.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dc::test {

namespace {

QStringList comandaKeys()
{
    return {SaleLedger::Branch, SaleLedger::Sale, SaleLedger::Comanda};
}

int between(int low, int high, std::mt19937& random)
{
    // Both bounds are inclusive, so between(1, 4) yields 1, 2, 3 or 4.
    return std::uniform_int_distribution<int>(low, high)(random);
}

} // namespace

QStringList pick(QStringList words, int count, std::mt19937& random)
{
    // words is taken by value, so the caller's list is not shuffled, and mid returns all words
    // when count exceeds the list.
    std::shuffle(words.begin(), words.end(), random);
    return words.mid(0, count);
}

QStringList splitRequest(const QString& path, SplitMode mode, const QStringList& numbers,
                         std::mt19937& random)
{
    const QString marks = numbers.join(QLatin1Char(','));
    switch (mode) {
    case SplitMode::Positions: {
        // The targets are 1 to 4 of the positions 01 to 04 in shuffled order, joined with commas,
        // such as "03,01".
        QStringList positions = pick({QStringLiteral("01"), QStringLiteral("02"),
                                      QStringLiteral("03"), QStringLiteral("04")},
                                     between(1, 4, random), random);
        return QStringList{QStringLiteral("split-positions"), QStringLiteral("--db"), path} +
               comandaKeys() +
               QStringList{QStringLiteral("--mark"), marks, QStringLiteral("--to"),
                           positions.join(QLatin1Char(','))};
    }
    case SplitMode::People:
        return QStringList{QStringLiteral("split-comandas"), QStringLiteral("--db"), path} +
               comandaKeys() +
               QStringList{QStringLiteral("--mark"),   marks,
                           QStringLiteral("--label"),  SaleLedger::Label,
                           QStringLiteral("--people"), QString::number(between(2, 4, random))};
    case SplitMode::OtherComanda:
        return QStringList{QStringLiteral("split-comandas"), QStringLiteral("--db"), path} +
               comandaKeys() + QStringList{QStringLiteral("--mark"),  marks,
                                           QStringLiteral("--label"), SaleLedger::Label,
                                           QStringLiteral("--to"),    SaleLedger::OtherLabel,
                                           QStringLiteral("--store"), SaleLedger::Store};
    }
    return {};
}

QStringList undoRequest(const QString& path, SplitMode mode)
{
    return QStringList{QStringLiteral("undo"), QStringLiteral("--db"), path,
                       QStringLiteral("--mode"),
                       mode == SplitMode::Positions ? QStringLiteral("positions")
                                                    : QStringLiteral("comandas")} +
           comandaKeys();
}

QString ChildRun::describe(const QStringList& arguments) const
{
    // Standard output is cut to 300 bytes and standard error to 2000, and killed is reported
    // before crashed.
    return QStringLiteral("dividirconta %1\n  %2, exit %3, %4 ms\n  out: %5\n  err: %6")
        .arg(arguments.join(QLatin1Char(' ')),
             killed ? QStringLiteral("killed")
                    : (crashed ? QStringLiteral("crashed") : QStringLiteral("finished")))
        .arg(exitCode)
        .arg(milliseconds)
        .arg(QString::fromUtf8(out.left(300)), QString::fromUtf8(err.left(2000)));
}

ChildRun runChild(const QStringList& arguments, int killAfterMs)
{
    ChildRun run;
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(DIVIDIRCONTA_PROGRAM), arguments);
    // A program that has not started within 30 seconds is reported as crashed, with exit code -1.
    if (!program.waitForStarted(30000)) {
        run.crashed = true;
        return run;
    }
    // A negative killAfterMs skips the timed wait, and the 120-second wait below then collects a
    // finished or killed program.
    if (killAfterMs >= 0 && !program.waitForFinished(killAfterMs)) {
        program.kill(); // SIGKILL: nothing of the program runs after it
        run.killed = true;
    }
    program.waitForFinished(120000);
    run.milliseconds = clock.elapsed();
    // A kill makes Qt report a crash exit, so a killed run is not also counted as crashed.
    run.crashed = !run.killed && program.exitStatus() == QProcess::CrashExit;
    run.exitCode = program.exitCode();
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

bool isSplitAnswer(const QByteArray& out)
{
    const QJsonDocument answer = QJsonDocument::fromJson(out);
    // A split answer is a JSON array of exactly two elements; unparsable output is not one.
    return answer.isArray() && answer.array().size() == 2;
}

bool isUndoDone(const QByteArray& out)
{
    // object() of a non-object document is empty, so output that is not a JSON object is neither
    // done nor refused.
    return QJsonDocument::fromJson(out).object().value(QLatin1String("answer")) == QJsonValue(true);
}

bool isUndoRefused(const QByteArray& out)
{
    return QJsonDocument::fromJson(out).object().value(QLatin1String("answer")) ==
           QJsonValue(false);
}

int secondsFrom(const char* variable, int fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(variable, &ok);
    // An unset, unparsable or non-positive value, such as 0, gives fallback.
    return ok && seconds > 0 ? seconds : fallback;
}

unsigned reliabilitySeed()
{
    bool ok = false;
    const auto given =
        static_cast<unsigned>(qEnvironmentVariableIntValue("DC_RELIABILITY_SEED", &ok));
    // An absent or unparsable variable draws a seed from random_device, and a negative value wraps
    // when cast to unsigned.
    const unsigned seed = ok ? given : std::random_device()();
    std::printf("DC_RELIABILITY_SEED=%u\n", seed);
    return seed;
}

} // namespace dc::test
