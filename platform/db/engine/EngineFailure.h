#pragma once

#include <QString>

namespace dc {

// What went wrong, as far as the operator needs to know; each engine reads its own driver's
// codes and texts into one of these.
enum class FailureKind
{
    Refused,         // nothing answers at the address, or the server turns the terminal away
    Authentication,  // user or password not accepted
    UnknownDatabase, // the server has no database of that name
    TimedOut,        // the server did not answer in time
    ConnectionLost,  // the connection broke under a call
    LockTimedOut,    // another terminal held the rows longer than the busy time-out
    Deadlock,        // the server picked this terminal to give way
    Other            // the server refused the statement: its own text says why
};

// When it went wrong: a lost connection means something else before, inside and at the end of a
// transaction.
enum class FailureMoment
{
    Opening,
    OutsideTransaction,
    InsideTransaction,
    Committing
};

// The text the operator reads: one Portuguese sentence per kind, then the driver's own text in
// parentheses. A connection lost while committing leaves the outcome unknown and says so. A lock
// conflict is a rolled-back operation the operator may simply repeat. Never empty.
QString failureText(FailureKind kind, FailureMoment moment, const QString& driverText);

// The two lock conflict texts, the same on every engine.
QString lockTimedOutText();
QString deadlockText();

// The sentence said when a commit's outcome is unknown.
QString commitOutcomeUnknownText();

} // namespace dc
