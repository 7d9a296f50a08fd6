// Four terminals, each a loop of dividirconta processes, split and undo the items of one sale at
// the same time for a bounded time; afterwards no quantity or money was lost or invented, no
// item number is held twice in a comanda, and every answer was a result, a refusal or the
// time-out text. Registered once per engine.

#include "platform/db/engine/EngineFailure.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace dc::test {
namespace {

// A fixture seeds one sale with two comandas of six items each and keeps a snapshot of
// ITCOMANDAVEN; the test then runs four threads through terminal. Each loop picks a random action,
// runs the dividirconta program as a child process through dividirconta, and passes the exit code
// and printed JSON to listedItems, splitAnswer or undoAnswer, which count the outcome in that
// thread's own Tally. The tallies are summed only after every thread has been joined. The database
// checks then run on the end state, and a last undo of each mode must restore the snapshot and
// leave ITCMDVENORIG empty.
const QString Branch = QStringLiteral("0001");
const QString Sale = QStringLiteral("0000000001");
// Comanda 101 is split among positions and undone so; comanda 102 is split into comanda 103 or
// among people and undone so. One comanda per mode: an undo of one mode refuses a comanda that
// also holds splits of the other.
const QString ByPositions = QStringLiteral("0000000101");
const QString ByComandas = QStringLiteral("0000000102");
// Comanda 103 is seeded with no items; it only ever receives items that a split-comandas call with
// choice 3 moves there.
const QString Target = QStringLiteral("0000000103");
// Each comanda's label goes into its COMANDAVEN row in SetUp, and is passed as DSCOMANDA in split
// targets and as --label to split-comandas.
const QMap<QString, QString> Labels = {{ByPositions, QStringLiteral("0000000012")},
                                       {ByComandas, QStringLiteral("0000000013")},
                                       {Target, QStringLiteral("0000000014")}};

// One seeded ITCOMANDAVEN row. The same values are the totals that expectEveryItemConserved
// expects the saved row, or the sum of its shares, to keep.
struct SourceItem
{
    QString comanda;
    QString number;
    double quantity;
    double price;
    double discount;
    double surcharge;
};

// Amounts that divide unevenly, so remainders and cuts happen on every split.
std::vector<SourceItem> sourceItems()
{
    std::vector<SourceItem> items;
    // Each row holds quantity, price, discount and surcharge, in the order of SourceItem's fields.
    const double amounts[][4] = {{3, 12.5, 1.0, 0.5},    {1, 89.9, 0.1, 0},    {2, 6.0, 0, 0.33},
                                 {0.75, 33.33, 0.07, 0}, {5, 4.99, 0.5, 0.05}, {1, 0.1, 0, 0}};
    // Both comandas get the same six amounts, numbered 000001 to 000006 within each, so item
    // numbers repeat across the two comandas but never within one.
    for (const QString& comanda : {ByPositions, ByComandas}) {
        int n = 0;
        // The number is padded to six digits with zeros: for example, n = 3 gives "000003".
        for (const auto& a : amounts)
            items.push_back({comanda, QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0')), a[0],
                             a[1], a[2], a[3]});
    }
    return items;
}

// What one terminal saw.
struct Tally
{
    int splits = 0;   // answered with the comanda's items
    int undos = 0;    // answered true
    int refusals = 0; // a refusal text, an undo answered false, refused products
    int timeouts = 0; // the lock time-out or conflict text
    // Each entry names the command and what it printed; the test fails if any entry is left over
    // after the run.
    QStringList unexpected;
};

class Concurrency : public ::testing::Test
{
protected:
    // The connection string is read once here and passed unchanged to every child process, so all
    // four terminals work on the same database.
    Concurrency()
        : m_database(TemporaryDatabase::Content::SaleTables, backendUnderTest()),
          m_connection(m_database.connectionString())
    {}

    void SetUp() override
    {
        Connection& db = *m_database.connection;
        // A single product backs every item row.
        db.execDirect("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, IDCOBTXSERV) "
                      "VALUES ('0000000001', '1001', 'Picanha', 'S')");
        // The one sale that all comandas belong to.
        db.execDirect("INSERT INTO VENDAREST VALUES ('0001', '0000000001', '01', 1, 6)");
        // One COMANDAVEN row per Labels entry, including the empty target comanda 103.
        for (auto it = Labels.cbegin(); it != Labels.cend(); ++it)
            db.execDirect(QStringLiteral("INSERT INTO COMANDAVEN VALUES ('0001', '0000000001', "
                                         "'%1', '%2', '1')")
                              .arg(it.key(), it.value()));
        for (const SourceItem& item : sourceItems()) {
            // Values are printed with 17 significant digits, so the stored doubles equal the
            // SourceItem values exactly, which the EXPECT_EQ checks later rely on. IDDIVIDECONTA
            // 'N' marks each row as an original item rather than a share, which is the only kind
            // markSome will mark.
            db.execDirect(
                QStringLiteral(
                    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                    "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                    "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                    "NRSEQPRODCOM, NRSEQPRODCUP, IDDIVIDECONTA, NRPEDIDOPIM) VALUES ('0001', "
                    "'0000000001', '%1', '%2', '0000000001', %3, %4, 'texto', '1', %5, '01', "
                    "'2026-12-12T19:00:00.000', 'S', '01', %6, '', '0000000001', 'N', 1)")
                    .arg(item.comanda, item.number, QString::number(item.quantity, 'g', 17),
                         QString::number(item.price, 'g', 17),
                         QString::number(item.discount, 'g', 17),
                         QString::number(item.surcharge, 'g', 17)));
            // Each item also gets one ITCOMANDAEST row.
            db.execDirect(QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', "
                                         "'%1', '%2', '0000000001', 1, 0, 0.10, 'Arroz', '')")
                              .arg(item.comanda, item.number));
        }
        // Snapshot taken after seeding; the test compares ITCOMANDAVEN against it once every split
        // has been undone.
        m_original = savedColumns(QStringLiteral("ITCOMANDAVEN"));
    }

    // One dividirconta call: exit code and standard output.
    struct Call
    {
        // Stays -1 when the process had to be killed after the wait ran out.
        int code = -1;
        QByteArray out;
        QByteArray err;
        bool crashed = false;
    };

    // Runs the program and blocks for up to 120 seconds. Each terminal thread calls this with its
    // own QProcess, so the calls run in parallel.
    Call dividirconta(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(DIVIDIRCONTA_PROGRAM), arguments);
        Call call;
        // When the wait runs out, the process is killed and reaped before returning, and the call
        // is reported as crashed with code -1.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            call.crashed = true;
            return call;
        }
        // The exit code is only meaningful for a normal exit, so crashed is set from the exit
        // status.
        call.crashed = process.exitStatus() != QProcess::NormalExit;
        call.code = process.exitCode();
        call.out = process.readAllStandardOutput();
        call.err = process.readAllStandardError();
        return call;
    }

    // Sorts an error text: a refusal the service may give when another terminal changed the
    // comanda, the time-out or conflict text, or something that should not happen.
    static void classifyError(const QString& text, Tally& tally, const QString& what)
    {
        // These are matched as substrings, since the service's text may carry the item or comanda
        // around them.
        static const QStringList refusals = {
            QStringLiteral("não está mais na comanda"),
            QStringLiteral("foi alterado em outro terminal"),
            QStringLiteral("não está na comanda"), // a hand-typed mark that another split took
        };
        // Time-out and conflict texts are matched exactly, not by substring.
        if (text == lockTimedOutText() || text == deadlockText()) {
            ++tally.timeouts;
            return;
        }
        for (const QString& refusal : refusals) {
            if (text.contains(refusal)) {
                ++tally.refusals;
                return;
            }
        }
        // Any other text becomes an unexpected entry that fails the test.
        tally.unexpected << what + QStringLiteral(": ") + text;
    }

    // The comanda's splittable items as the items command lists them, or none.
    QJsonObject listedItems(const QString& comanda, Tally& tally)
    {
        // Lists the comanda's items through a separate process, so the listing can be out of date
        // by the time the split runs.
        const Call call =
            dividirconta({"items", "--connection", m_connection, Branch, Sale, comanda});
        const QJsonDocument doc = QJsonDocument::fromJson(call.out);
        // On exit 1, the output is a bare JSON string. It is wrapped in brackets so QJsonDocument,
        // which only parses an object or an array, can read it.
        if (call.crashed || call.code != 0 || !doc.isObject()) {
            if (call.code == 1 && !call.crashed)
                classifyError(
                    QJsonDocument::fromJson("[" + call.out + "]").array().at(0).toString(), tally,
                    QStringLiteral("items"));
            else
                tally.unexpected << QStringLiteral("items: exit %1 %2")
                                        .arg(call.code)
                                        .arg(QString::fromUtf8(call.err));
            // An empty object makes terminal skip this round.
            return {};
        }
        return doc.object();
    }

    QString writeFile(const QString& name, const QJsonObject& packet)
    {
        // Each terminal passes its own prefix, so threads never share a file. Truncate overwrites
        // the file left by the same terminal's previous round.
        const QString path = m_database.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(packet).toJson(QJsonDocument::Compact));
        return path;
    }

    // Marks up to three of the listed items that are no shares; false when there is none.
    static bool markSome(QJsonObject& items, std::mt19937& random)
    {
        // Column positions are looked up by name from the listing's fields rather than assumed.
        QJsonArray fields = items["fields"].toArray();
        int check = -1;
        int split = -1;
        for (int f = 0; f < fields.size(); ++f) {
            const QString name = fields[f].toObject()["name"].toString();
            if (name == QLatin1String("IDCHECK"))
                check = f;
            if (name == QLatin1String("IDDIVIDECONTA"))
                split = f;
        }
        QJsonArray rows = items["rows"].toArray();
        std::vector<int> candidates;
        for (int r = 0; r < rows.size(); ++r) {
            // Only rows whose IDDIVIDECONTA is 'N' are candidates, so existing shares are never
            // marked again.
            if (rows[r].toArray()[split].toString() == QLatin1String("N"))
                candidates.push_back(r);
        }
        if (candidates.empty())
            return false;
        std::shuffle(candidates.begin(), candidates.end(), random);
        // Between one and three marks, but never more than the candidates: with two candidates and
        // a draw of three, both are marked.
        const int marks = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < marks && i < static_cast<int>(candidates.size()); ++i) {
            // The row is copied, changed and written back, because indexing a QJsonArray yields a
            // value, not a reference into it.
            QJsonArray row = rows[candidates[i]].toArray();
            row[check] = QStringLiteral("S");
            rows[candidates[i]] = row;
        }
        // The changed rows replace the object's rows, so the items file carries the marks.
        items["rows"] = rows;
        return true;
    }

    // Builds a field and row packet whose columns are all strings. For example, {{"IDCHECK", 1},
    // {"NRLUGARMESA", 3}} with the row {"S", "01"} gives two string fields and one row.
    static QJsonObject packet(const QList<std::pair<QString, int>>& textFields,
                              const QList<QStringList>& rows)
    {
        QJsonArray fields;
        for (const auto& [name, size] : textFields)
            fields.append(QJsonObject{{"name", name}, {"type", "string"}, {"size", size}});
        QJsonArray cells;
        for (const QStringList& row : rows)
            cells.append(QJsonArray::fromStringList(row));
        return QJsonObject{{"fields", fields}, {"rows", cells}};
    }

    void splitAnswer(const Call& call, Tally& tally, const QString& what)
    {
        // The output is wrapped in brackets so that either a bare error string or an array answer
        // can be parsed. Exit codes 0 and 1 are both treated as answers.
        const QJsonArray wrapped = QJsonDocument::fromJson("[" + call.out + "]").array();
        if (call.crashed || (call.code != 0 && call.code != 1) || wrapped.isEmpty()) {
            tally.unexpected << QStringLiteral("%1: exit %2, %3")
                                    .arg(what)
                                    .arg(call.code)
                                    .arg(QString::fromUtf8(call.err));
            return;
        }
        const QJsonValue answer = wrapped.at(0);
        if (answer.isString()) {
            classifyError(answer.toString(), tally, what);
            return;
        }
        ++tally.splits;
        // A successful split answers with an array; a non-empty second element means some products
        // were sent back.
        if (!answer.toArray().at(1).toString().isEmpty())
            ++tally.refusals; // products whose share would have no value went back
    }

    void undoAnswer(const Call& call, Tally& tally, const QString& what)
    {
        // The undo command prints an object whose "answer" holds an error string, or a boolean
        // telling whether the undo took place.
        const QJsonObject result = QJsonDocument::fromJson(call.out).object();
        if (call.crashed || (call.code != 0 && call.code != 1) || !result.contains("answer")) {
            tally.unexpected << QStringLiteral("%1: exit %2, %3")
                                    .arg(what)
                                    .arg(call.code)
                                    .arg(QString::fromUtf8(call.err));
            return;
        }
        const QJsonValue answer = result["answer"];
        if (answer.isString())
            classifyError(answer.toString(), tally, what);
        else if (answer.toBool())
            ++tally.undos;
        else
            ++tally.refusals; // the shares no longer add up to the saved rows
    }

    void terminal(int number, qint64 milliseconds, Tally& tally)
    {
        // Each terminal's seed is fixed, so its sequence of random draws repeats from run to run,
        // although the interleaving with other terminals does not.
        std::mt19937 random(1000 + number);
        const QString prefix = QStringLiteral("t%1-").arg(number);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            // The draw selects an action: 0 and 1 split among positions, 2 undoes positions, 3 and
            // 4 split comandas, and 5 undoes comandas.
            const unsigned choice = random() % 6;
            if (choice <= 1) { // among positions, from a listing read a moment earlier
                QJsonObject items = listedItems(ByPositions, tally);
                if (items.isEmpty() || !markSome(items, random))
                    continue;
                QList<QStringList> positions;
                // Four positions, 01 to 04. Position 01 is always checked, so at least one
                // position receives shares; the others are each checked with even odds.
                for (int p = 1; p <= 4; ++p)
                    positions << QStringList{random() % 2 || p == 1 ? "S" : "N",
                                             QStringLiteral("0%1").arg(p)};
                splitAnswer(
                    dividirconta(
                        {"split-positions", "--connection", m_connection, "--items",
                         writeFile(prefix + "items.json", items), "--positions",
                         writeFile(prefix + "positions.json",
                                   packet({{"IDCHECK", 1}, {"NRLUGARMESA", 3}}, positions))}),
                    tally, QStringLiteral("split-positions"));
            } else if (choice == 2) {
                undoAnswer(dividirconta({"undo", "--connection", m_connection, "--mode",
                                         "positions", Branch, Sale, ByPositions}),
                           tally, QStringLiteral("undo positions"));
            } else if (choice <= 4) { // into comanda 103, or among two or three people
                QJsonObject items = listedItems(ByComandas, tally);
                if (items.isEmpty() || !markSome(items, random))
                    continue;
                const QStringList source{Branch, Sale, ByComandas, Labels[ByComandas]};
                // By default, two targets are both the source comanda, which is a split between
                // two people. Choice 3 instead moves items to comanda 103, and choice 4 adds a
                // third person half the time.
                QList<QStringList> targets{source, source};
                if (choice == 3)
                    targets = {source, {Branch, Sale, Target, Labels[Target]}};
                else if (random() % 2)
                    targets << source;
                splitAnswer(
                    dividirconta({"split-comandas", "--connection", m_connection, "--items",
                                  writeFile(prefix + "items.json", items), "--targets",
                                  writeFile(prefix + "targets.json", packet({{"CDFILIAL", 4},
                                                                             {"NRVENDAREST", 10},
                                                                             {"NRCOMANDA", 10},
                                                                             {"DSCOMANDA", 50}},
                                                                            targets)),
                                  "--label", Labels[ByComandas]}),
                    tally, QStringLiteral("split-comandas"));
            } else {
                undoAnswer(dividirconta({"undo", "--connection", m_connection, "--mode", "comandas",
                                         Branch, Sale, ByComandas}),
                           tally, QStringLiteral("undo comandas"));
            }
        }
    }

    QStringList savedColumns(const QString& table)
    {
        // A fixed column list ordered by comanda and item number, so two reads of the same table
        // compare equal row by row.
        return TemporaryDatabase::rows(
            *m_database.connection,
            QStringLiteral("SELECT NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, "
                           "VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, "
                           "DTHRINCOMVEN, VRACRCOMVEN, NRSEQPRODCUP, NRPEDIDOPIM FROM %1 "
                           "ORDER BY NRCOMANDA, NRPRODCOMVEN")
                .arg(table));
    }

    // Each source item is either its own row, untouched, or saved with shares that add up to
    // the saved row; no share lacks its saved row.
    void expectEveryItemConserved()
    {
        Connection& db = *m_database.connection;
        // Every query used here returns a single number, read as a double.
        const auto number = [&db](const QString& sql) {
            return TemporaryDatabase::scalar(db, sql).toDouble();
        };
        for (const SourceItem& item : sourceItems()) {
            const QString key = QStringLiteral("CDFILIAL = '0001' AND NRVENDAREST = '0000000001' "
                                               "AND NRCOMANDA = '%1' AND NRPRODCOMVEN = '%2'")
                                    .arg(item.comanda, item.number);
            const QString name = item.comanda + QLatin1Char('/') + item.number;
            // An item must be in exactly one place: live in ITCOMANDAVEN or saved in ITCMDVENORIG.
            const int live =
                static_cast<int>(number("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE " + key));
            const int saved =
                static_cast<int>(number("SELECT COUNT(*) FROM ITCMDVENORIG WHERE " + key));
            // Position shares stay in comanda 101 and point back through NRPRODORIG. Comanda
            // shares can sit in 102 or 103 and point back through NRCOMANDAORI and NRPRODCOMORI,
            // so that query does not filter on NRCOMANDA.
            const QString shares =
                item.comanda == ByPositions
                    ? QStringLiteral("FROM ITCOMANDAVEN WHERE CDFILIAL = '0001' AND NRCOMANDA = "
                                     "'%1' AND IDDIVIDECONTA = 'S' AND NRPRODORIG = '%2'")
                          .arg(item.comanda, item.number)
                    : QStringLiteral("FROM ITCOMANDAVEN WHERE CDFILIAL = '0001' AND NRCOMANDAORI "
                                     "= '%1' AND IDDIVIDECONTA = 'S' AND NRPRODCOMORI = '%2'")
                          .arg(item.comanda, item.number);
            const int shareCount = static_cast<int>(number("SELECT COUNT(*) " + shares));
            if (live + saved != 1) {
                ADD_FAILURE() << name.toStdString() << ": live " << live << ", saved " << saved;
                continue;
            }
            // Whichever table holds the item must still have its exact seeded values.
            const QString table =
                saved ? QStringLiteral("ITCMDVENORIG") : QStringLiteral("ITCOMANDAVEN");
            const auto stored = [&](const char* column) {
                return number(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(column, table) + key);
            };
            EXPECT_EQ(stored("QTPRODCOMVEN"), item.quantity) << name.toStdString();
            EXPECT_EQ(stored("VRPRECCOMVEN"), item.price) << name.toStdString();
            EXPECT_EQ(stored("VRDESCCOMVEN"), item.discount) << name.toStdString();
            EXPECT_EQ(stored("VRACRCOMVEN"), item.surcharge) << name.toStdString();
            // An item that is still live must have no shares pointing at it.
            if (!saved) {
                EXPECT_EQ(shareCount, 0) << name.toStdString() << ": shares of a live item";
                continue;
            }
            EXPECT_GE(shareCount, 1) << name.toStdString() << ": saved without shares";
            const auto sum = [&](const char* column) {
                return number(QStringLiteral("SELECT SUM(%1) ").arg(column) + shares);
            };
            // Cut values are summed within a tolerance of 1e-9, because shares of amounts such as
            // 0.75 or 33.33 are not exact in binary.
            EXPECT_NEAR(sum("QTPRODCOMVEN"), item.quantity, 1e-9) << name.toStdString();
            EXPECT_NEAR(sum("VRDESCCOMVEN"), item.discount, 1e-9) << name.toStdString();
            EXPECT_NEAR(sum("VRACRCOMVEN"), item.surcharge, 1e-9) << name.toStdString();
            // Splitting cuts quantity, discount and surcharge but not the price, so every share
            // must carry the item's exact unit price.
            EXPECT_EQ(number("SELECT COUNT(*) " + shares + " AND VRPRECCOMVEN <> " +
                             QString::number(item.price, 'g', 17)),
                      0)
                << name.toStdString();
        }
        // Every share belongs to one of the source items above.
        EXPECT_EQ(number("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S' AND NOT "
                         "((NRCOMANDA = '0000000101' AND NRPRODORIG IS NOT NULL) OR "
                         "NRCOMANDAORI = '0000000102')"),
                  0);
    }

    // No item number twice in a comanda, counting the saved rows an undo would bring back.
    void expectNoNumberTwice()
    {
        // UNION ALL keeps duplicates, so a number held both live and saved shows up twice and is
        // caught.
        const QStringList numbers = TemporaryDatabase::rows(
            *m_database.connection,
            QStringLiteral("SELECT NRCOMANDA, NRPRODCOMVEN FROM ITCOMANDAVEN UNION ALL "
                           "SELECT NRCOMANDA, NRPRODCOMVEN FROM ITCMDVENORIG"));
        QSet<QString> seen;
        for (const QString& number : numbers) {
            EXPECT_FALSE(seen.contains(number)) << number.toStdString() << " twice";
            seen.insert(number);
        }
    }

    // Owns the temporary database and the connection the fixture queries directly.
    TemporaryDatabase m_database;
    QString m_connection;
    QStringList m_original;
};

TEST_F(Concurrency, FourTerminalsSplittingAndUndoingOneSaleLoseAndInventNothing)
{
    bool ok = false;
    // DC_CONCURRENCY_SECONDS sets the run time; when it is unset, not a number, or not positive,
    // the run lasts 20 seconds.
    const int seconds = qEnvironmentVariableIntValue("DC_CONCURRENCY_SECONDS", &ok);
    const qint64 milliseconds = 1000LL * (ok && seconds > 0 ? seconds : 20);
    constexpr int Terminals = 4;
    // Sized before any thread starts, so the reference each thread holds to its own Tally stays
    // valid.
    std::vector<Tally> tallies(Terminals);
    std::vector<std::thread> terminals;
    for (int t = 0; t < Terminals; ++t)
        terminals.emplace_back(
            [this, t, milliseconds, &tallies] { terminal(t, milliseconds, tallies[t]); });
    for (std::thread& thread : terminals)
        thread.join();

    // Tallies are summed only after every thread has been joined.
    Tally total;
    for (const Tally& tally : tallies) {
        total.splits += tally.splits;
        total.undos += tally.undos;
        total.refusals += tally.refusals;
        total.timeouts += tally.timeouts;
        total.unexpected += tally.unexpected;
    }
    std::printf("%s, %lld s: %d splits, %d undos, %d refusals, %d time-outs\n",
                backendName(m_database.backend()), static_cast<long long>(milliseconds / 1000),
                total.splits, total.undos, total.refusals, total.timeouts);
    EXPECT_TRUE(total.unexpected.isEmpty()) << total.unexpected.join('\n').toStdString();
    // A run where every call was refused or timed out fails here, since it would test nothing.
    EXPECT_GT(total.splits, 0);
    EXPECT_GT(total.undos, 0);

    expectEveryItemConserved();
    expectNoNumberTwice();

    // Undone, the sale is as the host wrote it.
    for (const auto& [mode, comanda] :
         {std::pair{"positions", ByPositions}, std::pair{"comandas", ByComandas}}) {
        const Call call = dividirconta(
            {"undo", "--connection", m_connection, "--mode", mode, Branch, Sale, comanda});
        EXPECT_EQ(QJsonDocument::fromJson(call.out).object()["answer"], QJsonValue(true))
            << mode << ": " << call.out.toStdString();
    }
    // After both undos, the live items must match the snapshot taken in SetUp, and no saved rows
    // may remain.
    EXPECT_EQ(savedColumns(QStringLiteral("ITCOMANDAVEN")), m_original);
    EXPECT_EQ(savedColumns(QStringLiteral("ITCMDVENORIG")), QStringList());
}

} // namespace
} // namespace dc::test
