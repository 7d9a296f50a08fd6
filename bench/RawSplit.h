#pragma once

#include "SaleFixture.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace dc::bench {

// The statement sequence of a split by positions and of the whole-comanda undo, run through
// the SQLite C API: the same SQLite texts, the same values, every statement prepared once.
class RawSplit
{
public:
    explicit RawSplit(const QString& path);
    ~RawSplit();
    RawSplit(const RawSplit&) = delete;
    RawSplit& operator=(const RawSplit&) = delete;

    void split(const SplitCase& splitCase);
    void undo(const SplitCase& splitCase);
    // Checkpoints the log, then puts the case's counters back (see settleLog).
    void resetState(const SplitCase& splitCase);
    int shareCount(const SplitCase& splitCase);

private:
    class Step;
    Step use(const char* name);
    sqlite3_stmt* statement(const char* name);
    // Runs a query to its end, reading every column of every row.
    void drain(sqlite3_stmt* query);
    qint64 reserve(const char* counter, const QByteArray& key, int count, bool withHeldNumbers,
                   const QByteArray& comanda);

    sqlite3* m_handle = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    double m_sink = 0;
};

} // namespace dc::bench
