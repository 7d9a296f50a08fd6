#pragma once

#include "SaleLedger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <random>

namespace dc::test {

// How a split reaches its targets: positions of the table, the comanda itself once per
// person, or the comanda of another sale and the comanda itself.
enum class SplitMode
{
    Positions,
    People,
    OtherComanda
};

// `dividirconta` command lines against the ledger's sale in the file at `path`, as an operator
// would type them; every request reads the comanda's items afresh.
QStringList splitRequest(const QString& path, SplitMode mode, const QStringList& numbers,
                         std::mt19937& random);
QStringList undoRequest(const QString& path, SplitMode mode);

// One run of the program: what it answered, how long it took, whether it was killed.
struct ChildRun
{
    bool killed = false;
    bool crashed = false;
    int exitCode = -1;
    qint64 milliseconds = 0;
    QByteArray out;
    QByteArray err;

    QString describe(const QStringList& arguments) const;
};

// Runs the program to its end, or kills it with SIGKILL after `killAfterMs` (never when
// negative).
ChildRun runChild(const QStringList& arguments, int killAfterMs = -1);

// The answer of a split that stood, and of an undo that was done.
bool isSplitAnswer(const QByteArray& out);
bool isUndoDone(const QByteArray& out);
// The undo answered false: refused, nothing changed.
bool isUndoRefused(const QByteArray& out);

// The seconds a bounded loop runs: the environment variable's value, else `fallback`.
int secondsFrom(const char* variable, int fallback);
// A seed from DC_RELIABILITY_SEED, else a fresh one; printed so a failure can be repeated.
unsigned reliabilitySeed();

// `count` distinct words of `words` at random (all of them when fewer).
QStringList pick(QStringList words, int count, std::mt19937& random);

} // namespace dc::test
