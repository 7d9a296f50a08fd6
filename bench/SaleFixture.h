#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct sqlite3;

namespace dc::bench {

// One split request of the benchmark: every item of one comanda among `positions` seats.
struct SplitCase
{
    int items = 0;
    int positions = 0;
    QString sale;
    QString comanda;
};

inline constexpr char Branch[] = "0001";

// Amounts of every item of a benchmark comanda. The quantity and money do not divide evenly,
// so each split also runs the remainder correction.
inline constexpr double ItemQuantity = 3;
inline constexpr double ItemPrice = 12.5;
inline constexpr double ItemDiscount = 1.0;
inline constexpr double ItemSurcharge = 0.5;
inline constexpr int ComponentsPerItem = 2;

// 1x2, 10x4, 50x10 and 100x20, each in a comanda of its own sale.
const QList<SplitCase>& splitCases();
QString itemNumber(int index); // 1 -> "000001"

// A raw handle opened as the module opens its database: WAL, synchronous=FULL, foreign keys,
// the dialect functions registered. Throws std::runtime_error.
sqlite3* openDurable(const QString& path);
void closeHandle(sqlite3* handle);
void execOrThrow(sqlite3* handle, const char* sql);

// The sale schema, the counter table and the comandas of every split case.
void buildSaleFixture(const QString& path);
// Adds `rows` item rows (and a component row for every fourth) in other sales of the branch.
void addUnrelatedItems(const QString& path, int rows);
// Copies a closed database file (it has no WAL side files once closed).
void copyDatabase(const QString& from, const QString& to);

// Puts the counters and head count of a case back to where the fixture left them.
QByteArray resetStateSql(const SplitCase& splitCase);

// Copies the write-ahead log into the database, so that the next commit starts the log again
// (and pays for that restart). The benchmark runs it and then the reset, with the timer paused,
// before every timed call on either side: each call then appends to a fresh log. Otherwise
// whether SQLite's automatic checkpoint (every 1000 log pages) falls inside a timed call or a
// paused one varies from run to run, and one checkpoint costs more than a small split.
void settleLog(sqlite3* handle);

} // namespace dc::bench
