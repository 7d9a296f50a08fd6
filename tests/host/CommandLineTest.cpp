/*
 * Runs the command-line program's commands end to end. SetUp gives each test a temporary folder
 * with a fresh demo database made by demo-db. run calls runCommandLine in-process with text
 * streams bound to CliRun's strings, and json parses what was printed. Most tests chain commands
 * against one database, such as a split followed by an undo, and compare the items lookup before
 * and after. Exit codes are checked as 0 for an answer, 1 for a refused request, 2 for a usage
 * error and 3 for a split saved whose re-read failed. Two tests start the built program as a
 * separate process.
 */
#include "host/CommandLine.h"

#include "host/DemoParameters.h"
#include "platform/db/FaultInjection.h"
#include "platform/values/Decimal.h"
#include "screen/ParametersFile.h"
#include "service/DataModule.h"
#include "shared/MemoryTable.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace dc::test {
namespace {

// What one call left behind: the exit code and everything written to standard output and to
// standard error. The code stays -1 until run sets it.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;

    // Empty output becomes an empty array, so json() then returns an undefined value rather than
    // failing. A printed false reads back as the JSON false.
    QJsonValue json() const
    {
        // Scalars are wrapped so one parser reads every answer.
        const QJsonDocument doc = QJsonDocument::fromJson(("[" + out.trimmed() + "]").toUtf8());
        return doc.array().at(0);
    }
};

class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The demo database must be made here, because every test reads and changes it through db.
        ASSERT_TRUE(folder.isValid());
        db = folder.filePath("demo.db");
        ASSERT_EQ(run({"demo-db", db}).code, 0);
    }
    // Resets the data module the commands used, so the next test does not start with one left from
    // this test.
    void TearDown() override { resetDataModule(); }

    CliRun run(const QStringList& arguments)
    {
        CliRun result;
        // The streams write into result's strings and are flushed before returning, so nothing
        // buffered in them is lost.
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.code = runCommandLine(arguments, out, err);
        out.flush();
        err.flush();
        return result;
    }

    QString writeFile(const QString& name, const QJsonObject& packet)
    {
        // Writes indented JSON into the test folder and returns the full path, ready for --items,
        // --positions or --targets.
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(packet).toJson());
        return file.fileName();
    }

    // The items of demo comanda 0000000012 with the given item numbers marked.
    QString markedItemsFile(const QStringList& marked)
    {
        // Starts from what the items lookup answers now, so the file matches the database's
        // current rows.
        QJsonObject packet =
            run({"items", "--db", db, "0001", "0000000001", "0000000101"}).json().toObject();
        QJsonArray fields = packet["fields"].toArray();
        int check = 0;
        // IDCHECK is found by name rather than by a fixed column number.
        while (fields[check].toObject()["name"].toString() != "IDCHECK")
            ++check;
        QJsonArray rows;
        for (const QJsonValue& value : packet["rows"].toArray()) {
            QJsonArray row = value.toArray();
            // Column 0 is NRPRODCOMVEN; a row whose item number is not listed keeps its own
            // IDCHECK.
            if (marked.contains(row[0].toString()))
                row[check] = "S";
            rows.append(row);
        }
        packet["rows"] = rows;
        return writeFile("items.json", packet);
    }

    QTemporaryDir folder;
    QString db;
};

// Turns rows into sorted compact texts with column 12 (NRMESADSCOMORIT) blanked, so two answers
// compare equal whatever their row order and whatever that column holds.
QStringList comparableRows(const CliRun& items)
{
    QStringList rows;
    for (const QJsonValue& value : items.json()["rows"].toArray()) {
        QJsonArray row = value.toArray();
        row[12] = QJsonValue(); // NRMESADSCOMORIT
        rows << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
    }
    rows.sort();
    return rows;
}

// The two fields of a seats request, with the same names and sizes as positionRowFields.
const QJsonArray PositionFields{
    QJsonObject{{"name", "IDCHECK"}, {"type", "string"}, {"size", 1}},
    QJsonObject{{"name", "NRLUGARMESA"}, {"type", "string"}, {"size", 3}}};

TEST_F(CommandLine, DemoDatabaseIsNotReplacedWithoutForce)
{
    // Running demo-db again on an existing file exits 1 and names --force in its message; with
    // --force it succeeds.
    const CliRun again = run({"demo-db", db});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
    EXPECT_EQ(run({"demo-db", db, "--force"}).code, 0);
}

TEST_F(CommandLine, LookupsPrintTheirAnswersAsJson)
{
    const CliRun items = run({"items", "--db", db, "0001", "0000000001", "0000000101"});
    EXPECT_EQ(items.code, 0);
    const QJsonObject packet = items.json().toObject();
    // 21 fields: the stored item layout without TOTAL, with NRPRODCOMVEN first.
    EXPECT_EQ(packet["fields"].toArray().size(), 21);
    EXPECT_EQ(packet["fields"].toArray()[0].toObject(),
              (QJsonObject{{"name", "NRPRODCOMVEN"}, {"type", "string"}, {"size", 6}}));
    EXPECT_EQ(packet["rows"].toArray().size(), 7); // statuses 6 and 7 left out

    // The seat lookup answers a string, and a sale it does not know answers an empty string with
    // exit 0 rather than an error.
    EXPECT_EQ(run({"positions", "--db", db, "0001", "0000000101,0000000201"}).json(), "6");
    const CliRun none = run({"positions", "--db", db, "0001", "X"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.json(), "");

    // A known comanda number answers one row, and RES0000001 answers none.
    EXPECT_EQ(
        run({"comanda", "--db", db, "0001", "01", "0000000021"}).json()["rows"].toArray().size(),
        1);
    EXPECT_EQ(
        run({"comanda", "--db", db, "0001", "01", "RES0000001"}).json()["rows"].toArray().size(),
        0);
    EXPECT_EQ(run({"is-origin", "--db", db, "0001", "0000000101"}).json(), false);
}

TEST_F(CommandLine, StatementsListTheCatalogueInEachDialect)
{
    // With no --dialect the statements come in the SQL Server form, using ISNULL: 26 of them, with
    // adqNrPosMesa first.
    const QJsonArray mssql = run({"statements"}).json().toArray();
    ASSERT_EQ(mssql.size(), 26);
    EXPECT_EQ(mssql[0].toObject()["name"], "adqNrPosMesa");
    QJsonObject deleteItem;
    for (const QJsonValue& statement : mssql) {
        if (statement.toObject()["name"] == "acmDelItComandaVen")
            deleteItem = statement.toObject();
    }
    EXPECT_EQ(deleteItem["kind"], "command");
    EXPECT_EQ(deleteItem["text"], "DELETE \nFROM ITCOMANDAVEN\nWHERE CDFILIAL = :CDFILIAL\n"
                                  "AND NRVENDAREST = :NRVENDAREST\nAND NRCOMANDA = :NRCOMANDA\n"
                                  "AND NRPRODCOMVEN = :NRPRODCOMVEN ");
    EXPECT_EQ(deleteItem["params"].toArray().size(), 4);

    // The SQLite form writes IFNULL wherever the SQL Server form has ISNULL.
    const QString sqlite = run({"statements", "--dialect", "sqlite"}).out;
    EXPECT_TRUE(sqlite.contains("IFNULL(VRDESCCOMVEN,0)"));
    EXPECT_FALSE(sqlite.contains("ISNULL("));
    EXPECT_TRUE(run({"statements"}).out.contains("ISNULL(VRDESCCOMVEN,0)"));

    // PostgreSQL runs the SQL Server calls as functions of its own; only CONVERT is rewritten.
    const QString postgres = run({"statements", "--dialect", "postgresql"}).out;
    EXPECT_TRUE(postgres.contains("ISNULL(VRDESCCOMVEN,0)"));
    EXPECT_TRUE(postgres.contains("ROUND(QTPRODCOMVEN * VRPRECCOMVEN,2,2)"));
    EXPECT_TRUE(postgres.contains("SUBSTR(CAST(I.TXPRODCOMVEN AS TEXT), 1, 30) AS TXPRODCOMVEN"));
    EXPECT_FALSE(postgres.contains("CONVERT("));
}

TEST_F(CommandLine, SplitThenUndoRoundTripsThroughFiles)
{
    const CliRun before = run({"items", "--db", db, "0001", "0000000001", "0000000101"});
    const QString items = markedItemsFile({"000001", "000002"});
    const QString positions =
        writeFile("positions.json",
                  QJsonObject{{"fields", PositionFields},
                              {"rows", QJsonArray{QJsonArray{"S", "01"}, QJsonArray{"S", "02"}}}});

    // Two marked items over two seats: each item becomes two shares, so 7 rows become 7 - 2 + 4 =
    // 9, and the second element of the answer is empty.
    const CliRun split =
        run({"split-positions", "--db", db, "--items", items, "--positions", positions});
    ASSERT_EQ(split.code, 0) << split.out.toStdString();
    const QJsonArray answer = split.json().toArray();
    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[0]["rows"].toArray().size(), 9);
    EXPECT_EQ(answer[1], "");

    // The undo answers true, the first holder packet is back to 7 rows and the second holder
    // element is null.
    const CliRun undo =
        run({"undo", "--db", db, "--mode", "positions", "0001", "0000000001", "0000000101"});
    EXPECT_EQ(undo.code, 0);
    const QJsonObject result = undo.json().toObject();
    EXPECT_EQ(result["answer"], true);
    EXPECT_EQ(result["holder"].toArray().at(0).toObject()["rows"].toArray().size(), 7);
    EXPECT_TRUE(result["holder"].toArray()[1].isNull());
    // The same rows come back (in insertion order, and without NRMESADSCOMORIT, which a
    // split does not save).
    EXPECT_EQ(comparableRows(run({"items", "--db", db, "0001", "0000000001", "0000000101"})),
              comparableRows(before));
}

TEST_F(CommandLine, SplitIntoComandasNamesTheOrigin)
{
    const QString items = markedItemsFile({"000002"});
    const QJsonArray fields{QJsonObject{{"name", "CDFILIAL"}, {"type", "string"}, {"size", 4}},
                            QJsonObject{{"name", "NRVENDAREST"}, {"type", "string"}, {"size", 10}},
                            QJsonObject{{"name", "NRCOMANDA"}, {"type", "string"}, {"size", 10}},
                            QJsonObject{{"name", "DSCOMANDA"}, {"type", "string"}, {"size", 50}}};
    // Two target rows naming the same comanda; the split is expected to go through with them.
    const QString targets = writeFile(
        "targets.json",
        QJsonObject{
            {"fields", fields},
            {"rows", QJsonArray{QJsonArray{"0001", "0000000002", "0000000201", "0000000021"},
                                QJsonArray{"0001", "0000000002", "0000000201", "0000000021"}}}});

    const CliRun split = run({"split-comandas", "--db", db, "--items", items, "--targets", targets,
                              "--label", "0000000012"});
    ASSERT_EQ(split.code, 0) << split.out.toStdString();
    // After a split into comandas the comanda is an origin; undoing it in comandas mode makes
    // is-origin answer false again.
    EXPECT_EQ(run({"is-origin", "--db", db, "0001", "0000000101"}).json(), true);
    const QJsonObject undo =
        run({"undo", "--db", db, "--mode", "comandas", "0001", "0000000001", "0000000101"})
            .json()
            .toObject();
    EXPECT_EQ(undo["answer"], true);
    EXPECT_EQ(run({"is-origin", "--db", db, "0001", "0000000101"}).json(), false);
}

TEST_F(CommandLine, RequestsTypedByHandSplitAsTheScreenWould)
{
    // --mark takes item numbers in which 1 and 000001 name the same item, and --to takes the
    // seats.
    const QStringList comanda{"--db", db, "0001", "0000000001", "0000000101"};
    const CliRun positions = run(QStringList{"split-positions"} + comanda +
                                 QStringList{"--mark", "1,2", "--to", "01,02"});
    ASSERT_EQ(positions.code, 0) << positions.err.toStdString();
    EXPECT_EQ(positions.json().toArray().at(1), "");
    EXPECT_EQ(run(QStringList{"undo", "--mode", "positions"} + comanda).code, 0);

    // Three people: three shares of item 1 in the comanda itself.
    const CliRun people =
        run(QStringList{"split-comandas"} + comanda +
            QStringList{"--mark", "000001", "--label", "0000000012", "--people", "3"});
    ASSERT_EQ(people.code, 0) << people.err.toStdString();
    EXPECT_EQ(run(QStringList{"undo", "--mode", "comandas"} + comanda).code, 0);

    // Labels looked up as the picker does, the main comanda last.
    const CliRun picked = run(
        QStringList{"split-comandas"} + comanda +
        QStringList{"--mark", "000001", "--label", "0000000012", "--to", "21", "--store", "01"});
    ASSERT_EQ(picked.code, 0) << picked.err.toStdString();
    EXPECT_EQ(run({"is-origin", "--db", db, "0001", "0000000101"}).json(), true);

    struct Refusal
    {
        QStringList words;
        int code;
        const char* text;
    };
    // Refusals by the service exit 1. A --people outside 2 to 99 or not a number, or neither --to
    // nor --people, is a usage error and exits 2.
    const Refusal refusals[] = {
        {{"--mark", "000099", "--label", "0000000012", "--people", "2"}, 1, "não está na comanda"},
        {{"--mark", "1,000001", "--label", "0000000012", "--people", "2"}, 1, "mais de uma vez"},
        {{"--mark", "000002", "--label", "0000000012", "--to", "77", "--store", "01"},
         1,
         "Comanda 0000000077 não cadastrada"},
        {{"--mark", "000002", "--label", "0000000012", "--to", "12", "--store", "01"},
         1,
         "já selecionada"},
        {{"--mark", "000002", "--label", "0000000012", "--people", "1"}, 2, "de 2 a 99"},
        {{"--mark", "000002", "--label", "0000000012", "--people", "x"}, 2, "de 2 a 99"},
        {{"--mark", "000002", "--label", "0000000012", "--people", "100000000"}, 2, "de 2 a 99"},
        {{"--mark", "000002", "--label", "0000000012"}, 2, "use --to ou --people"},
    };
    for (const Refusal& refusal : refusals) {
        const CliRun answer = run(QStringList{"split-comandas"} + comanda + refusal.words);
        EXPECT_EQ(answer.code, refusal.code) << refusal.text;
        EXPECT_TRUE(answer.err.contains(QString::fromUtf8(refusal.text)))
            << answer.err.toStdString();
    }
}

TEST_F(CommandLine, ErrorAnswersExitOneAndUsageErrorsExitTwo)
{
    // No item is marked in this file, so the split has nothing to divide and is refused.
    const QString items = markedItemsFile({});
    // Appended, not braced: clang reads QJsonArray{QJsonArray{...}} as a copy of the inner row.
    QJsonArray rows;
    rows.append(QJsonArray{"S", "01"});
    const QString positions =
        writeFile("positions.json", QJsonObject{{"fields", PositionFields}, {"rows", rows}});
    const CliRun refused =
        run({"split-positions", "--db", db, "--items", items, "--positions", positions});
    EXPECT_EQ(refused.code, 1);
    // A refused request prints its text as the JSON answer and again on standard error, after the
    // program name.
    EXPECT_EQ(refused.json(), "Nenhum produto marcado para dividir.");
    EXPECT_EQ(refused.err, "dividirconta: Nenhum produto marcado para dividir.\n");

    const QString broken = folder.filePath("broken.json");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"fields\": [");
    file.close();

    // Each of these is a usage error. They cover no command, an unknown command, a missing --db,
    // too few keys, a database file that does not exist, an unknown dialect, mode or option, and a
    // show without its mode or keys. Each must exit 2 with one error line and nothing on standard
    // output.
    const QList<QStringList> usage{
        {},
        {"bogus"},
        {"items", "0001", "0000000001", "0000000101"},
        {"items", "--db", db, "0001"},
        {"items", "--db", folder.filePath("missing.db"), "0001", "0000000001", "0000000101"},
        {"items", "--db", db, "--connection", "Provider=SQLite", "0001", "1", "2"},
        {"statements", "--dialect", "oracle"},
        {"undo", "--db", db, "--mode", "seats", "0001", "0000000001", "0000000101"},
        {"items", "--unknown", "--db", db, "0001", "0000000001", "0000000101"},
        {"demo", "--db", db, "0001"},
        {"show", "--db", db, "0001", "0000000001", "0000000101"},
        {"show", "--db", db, "0001", "0000000001", "0000000101", "--mode", "3"},
        {"show", "--db", db, "0001", "--mode", "2"},
        {"show", "0001", "0000000001", "0000000101", "--mode", "2"},
    };
    // A request that is no data packet is refused like one the service cannot load.
    const CliRun unreadable =
        run({"split-positions", "--db", db, "--items", broken, "--positions", positions});
    EXPECT_EQ(unreadable.code, 1);
    // The refusal text starts with the path of the unreadable file and takes a single line on
    // standard error.
    EXPECT_TRUE(unreadable.json().toString().startsWith(broken)) << unreadable.out.toStdString();
    EXPECT_EQ(unreadable.err.count(QLatin1Char(10)), 1);

    for (const QStringList& arguments : usage) {
        const CliRun r = run(arguments);
        EXPECT_EQ(r.code, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char(10)), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// The re-read of the comanda runs after the commit: when it fails the split stands, and the
// exit code must tell a script so rather than pass the error text off as the result.
TEST_F(CommandLine, ASplitSavedWhoseComandaCannotBeReadAgainExitsThree)
{
    const QStringList comanda{"--db", db, "0001", "0000000001", "0000000101"};
    const QStringList split =
        QStringList{"split-positions"} + comanda + QStringList{"--mark", "1,2", "--to", "01,02"};
    // The count starts here, so executions holds the number of statements run by one successful
    // split.
    fault::resetCount();
    ASSERT_EQ(run(split).code, 0);
    const int executions = fault::executionCount();
    ASSERT_EQ(run(QStringList{"undo", "--mode", "positions"} + comanda).code, 0);

    fault::failExecution(executions); // the last one: the items lookup after the commit
    const CliRun saved = run(split);
    fault::disarm();
    // Exit 3, not 0 or 1, because the split was committed before the failed lookup.
    EXPECT_EQ(saved.code, 3) << saved.err.toStdString();
    EXPECT_TRUE(saved.err.startsWith(
        "dividirconta: a divisão foi gravada, mas a comanda não pôde ser lida de novo: "))
        << saved.err.toStdString();
    // The first element of the answer still carries text even though the split stands.
    EXPECT_FALSE(saved.json().toArray().at(0).toString().isEmpty());

    // The split is there: undoing it answers true.
    const CliRun undo = run(QStringList{"undo", "--mode", "positions"} + comanda);
    EXPECT_EQ(undo.code, 0) << undo.err.toStdString();
    EXPECT_EQ(undo.json().toObject().value("answer"), true);
}

TEST_F(CommandLine, HelpShowsOneCommandWithAnExampleAndOptionsAreCheckedPerCommand)
{
    struct Case
    {
        QStringList arguments;
        int code;
        const char* expected; // in the output (code 0) or on standard error
    };
    // Help goes to standard output with exit 0. An unknown command or option, or a value given to
    // a flag, goes to standard error with exit 2, and the message lists what is accepted.
    const QList<Case> cases{
        {{"help"}, 0, "  split-comandas --db PATH CDFILIAL NRVENDAREST NRCOMANDA --mark ITENS"},
        {{"--help"}, 0, "3 divisão gravada mas a comanda não pôde ser lida de novo"},
        {{"help", "split-comandas"}, 0, "exemplo:\n  dividirconta split-comandas --db "},
        {{"split-comandas", "--help"}, 0, "uso: dividirconta split-comandas --db PATH --items"},
        // --help wins over whatever else the call holds, a wrong option included.
        {{"undo", "--bogus", "--help"}, 0, "opções: --db, --connection, --mode, --compact"},
        {{"help", "bogus"}, 2, "comando desconhecido: bogus; comandos: demo-db, demo, items"},
        {{"items", "--people", "3"},
         2,
         "opção desconhecida para items: --people; opções: --db, --connection, --compact, "
         "--help"},
        {{"demo-db", "--force=yes", "x.db"}, 2, "a opção --force não leva valor"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments.join(' ').toStdString();
        const QString& text = c.code == 0 ? r.out : r.err;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected)))
            << c.arguments.join(' ').toStdString() << "\n"
            << text.toStdString();
    }
}

TEST_F(CommandLine, CompactWritesEachAnswerOnOneLine)
{
    const QStringList items{"items", "--db", db, "0001", "0000000001", "0000000101"};
    const CliRun indented = run(items);
    const CliRun compact = run(items + QStringList{"--compact"});
    ASSERT_EQ(compact.code, 0) << compact.err.toStdString();
    // Indented output spans several lines, while --compact gives exactly one, and both parse to
    // the same JSON.
    EXPECT_GT(indented.out.count(QLatin1Char(10)), 1);
    EXPECT_EQ(compact.out.count(QLatin1Char(10)), 1);
    EXPECT_EQ(compact.json(), indented.json());
}

// A packet's rows as field-name maps, so a test reads them by name.
QList<QVariantMap> rowsByName(const QJsonObject& packet)
{
    // Column names come from the packet's fields in order; each row's i-th value is stored under
    // the i-th name.
    QStringList names;
    for (const QJsonValue& field : packet.value("fields").toArray())
        names << field.toObject().value("name").toString();
    QList<QVariantMap> rows;
    for (const QJsonValue& row : packet.value("rows").toArray()) {
        QVariantMap map;
        for (int i = 0; i < names.size(); ++i)
            map.insert(names[i], row.toArray().at(i).toVariant());
        rows << map;
    }
    return rows;
}

// The dry run answers, row for row, the shares the split then writes, and writes nothing;
// with --exact-cents each item's shares add up to the item's own total.
TEST_F(CommandLine, DryRunAnswersTheSharesTheSplitWritesAndExactCentsKeepsEveryCent)
{
    const QStringList comanda{"--db", db, "0001", "0000000001", "0000000101"};
    const QStringList split = QStringList{"split-positions"} + comanda +
                              QStringList{"--mark", "1,2", "--to", "01,02,03", "--compact"};
    const QStringList items = QStringList{"items"} + comanda;
    // Rows as sorted texts: an undo puts the rows back, not necessarily in the same order, and
    // without the table label no statement saves (NRMESADSCOMORIT).
    const auto itemRows = [&] {
        QStringList rows;
        for (QVariantMap row : rowsByName(run(items).json().toObject())) {
            row.remove("NRMESADSCOMORIT");
            rows << QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
        }
        rows.sort();
        return rows;
    };
    const QJsonObject before = run(items).json().toObject();
    const QStringList rowsBefore = itemRows();
    // One share as seat, quantity with three decimals, and discount and surcharge with two, so
    // planned and written shares compare as exact texts.
    const auto share = [](const QVariantMap& row) {
        return QStringList{row.value("NRLUGARMESA").toString(),
                           QString::number(row.value("QTPRODCOMVEN").toDouble(), 'f', 3),
                           QString::number(row.value("VRDESCCOMVEN").toDouble(), 'f', 2),
                           QString::number(row.value("VRACRCOMVEN").toDouble(), 'f', 2)}
            .join(' ');
    };

    // Runs once with cents as cut and once with --exact-cents, undoing between passes so each pass
    // starts from the same rows.
    for (const bool exact : {false, true}) {
        const QStringList flags = exact ? QStringList{"--exact-cents"} : QStringList{};
        const CliRun dry = run(split + flags + QStringList{"--dry-run"});
        ASSERT_EQ(dry.code, 0) << dry.err.toStdString();
        EXPECT_EQ(dry.json().toObject().value("refused"), "");
        const QList<QVariantMap> shares =
            rowsByName(dry.json().toObject().value("shares").toObject());
        // Two marked items over three seats plan 6 shares, and the dry run leaves the items lookup
        // as it was.
        ASSERT_EQ(shares.size(), 6);
        EXPECT_EQ(itemRows(), rowsBefore);

        QStringList planned;
        QMap<QString, double> plannedTotal;
        for (const QVariantMap& row : shares) {
            planned << share(row);
            plannedTotal[row.value("NRPRODCOMVEN").toString()] += row.value("TOTAL").toDouble();
        }
        for (const QVariantMap& row : rowsByName(before)) {
            const QString item = row.value("NRPRODCOMVEN").toString();
            if (!exact || !plannedTotal.contains(item))
                continue;
            // The item's own total, as itemLineTotal computes it before its 0.01 floor: quantity x
            // price cut to two decimals, less the discount, plus the surcharge. With exact cents,
            // the TOTALs of its shares must add up to it within a thousandth.
            const double total = Trunc2(row.value("QTPRODCOMVEN").toDouble() *
                                        row.value("VRPRECCOMVEN").toDouble()) -
                                 row.value("VRDESCCOMVEN").toDouble() +
                                 row.value("VRACRCOMVEN").toDouble();
            EXPECT_NEAR(plannedTotal.value(item), total, 0.001) << item.toStdString();
        }

        const CliRun real = run(split + flags);
        ASSERT_EQ(real.code, 0) << real.err.toStdString();
        QStringList written;
        // Only rows flagged IDDIVIDECONTA = S are shares; sorted, they must match the planned
        // ones.
        for (const QVariantMap& row : rowsByName(real.json().toArray().at(0).toObject()))
            if (row.value("IDDIVIDECONTA") == "S")
                written << share(row);
        planned.sort();
        written.sort();
        EXPECT_EQ(written, planned) << (exact ? "exact cents" : "cents as cut");
        ASSERT_EQ(run(QStringList{"undo", "--mode", "positions"} + comanda).code, 0);
        EXPECT_EQ(itemRows(), rowsBefore);
    }
}

// Two comandas each sending a share of an item to the other hold only shares of splits into
// comandas; an undo by positions there must leave every one of them alone, however the sums
// fall, and each split into comandas can still be undone afterwards.
TEST_F(CommandLine, AnUndoByPositionsLeavesSharesOfSplitsIntoComandasAlone)
{
    const QStringList first{"--db", db, "0001", "0000000001", "0000000101"};
    const QStringList second{"--db", db, "0001", "0000000002", "0000000201"};
    const auto rowsOf = [&](const QStringList& comanda) {
        return run(QStringList{"items"} + comanda).json().toObject().value("rows").toArray();
    };
    const QJsonArray firstBefore = rowsOf(first);
    const QJsonArray secondBefore = rowsOf(second);
    // The first comanda sends item 000001 to 0000000021, and the second sends item 000002 back to
    // 0000000012.
    ASSERT_EQ(run(QStringList{"split-comandas"} + first +
                  QStringList{"--mark", "000001", "--label", "0000000012", "--to", "0000000021",
                              "--store", "01"})
                  .code,
              0);
    ASSERT_EQ(run(QStringList{"split-comandas"} + second +
                  QStringList{"--mark", "000002", "--label", "0000000021", "--to", "0000000012",
                              "--store", "01"})
                  .code,
              0);
    const QJsonArray firstSplit = rowsOf(first);
    const QJsonArray secondSplit = rowsOf(second);

    // Finding only shares of splits into comandas, the undo by positions answers false with exit 0
    // and changes neither comanda.
    const CliRun refused = run(QStringList{"undo", "--mode", "positions"} + first);
    EXPECT_EQ(refused.code, 0) << refused.err.toStdString();
    EXPECT_EQ(refused.json().toObject().value("answer"), false);
    EXPECT_EQ(rowsOf(first), firstSplit);
    EXPECT_EQ(rowsOf(second), secondSplit);

    for (const QStringList& comanda : {second, first}) {
        const CliRun undo = run(QStringList{"undo", "--mode", "comandas"} + comanda);
        EXPECT_EQ(undo.json().toObject().value("answer"), true) << undo.out.toStdString();
    }
    const auto sorted = [](const QJsonArray& rows) {
        QStringList texts;
        for (const QJsonValue& row : rows) {
            QJsonArray r = row.toArray();
            r[12] = QJsonValue(); // NRMESADSCOMORIT: not saved by a split
            texts << QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
        }
        texts.sort();
        return texts;
    };
    // After both undos each comanda holds its starting rows again, compared without order and
    // without NRMESADSCOMORIT.
    EXPECT_EQ(sorted(rowsOf(first)), sorted(firstBefore));
    EXPECT_EQ(sorted(rowsOf(second)), sorted(secondBefore));
}

// The screen marks whole items only; so does a request typed by hand, since a share split
// again leaves a comanda that neither undo can take back.
TEST_F(CommandLine, ARequestTypedByHandCannotMarkAShare)
{
    const QStringList comanda{"--db", db, "0001", "0000000001", "0000000101"};
    // Item 000001 is first split over two seats; a share is then found by IDDIVIDECONTA at column
    // 19.
    ASSERT_EQ(run(QStringList{"split-positions"} + comanda +
                  QStringList{"--mark", "000001", "--to", "01,02"})
                  .code,
              0);
    QString share;
    for (const QJsonValue& row :
         run(QStringList{"items"} + comanda).json().toObject().value("rows").toArray())
        if (row.toArray().at(19) == "S")
            share = row.toArray().at(0).toString();
    ASSERT_FALSE(share.isEmpty());
    const CliRun again =
        run(QStringList{"split-comandas"} + comanda +
            QStringList{"--mark", share, "--label", "0000000012", "--people", "2"});
    // Marking that share is refused with exit 1 and a message naming it, while the undo by
    // positions still takes the first split back.
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.json(),
              QStringLiteral("O produto %1 já é parte de uma divisão; desfaça a divisão antes de "
                             "dividi-lo de novo.")
                  .arg(share));
    EXPECT_EQ(
        run(QStringList{"undo", "--mode", "positions"} + comanda).json().toObject().value("answer"),
        true);
}

TEST_F(CommandLine, TheProgramReadsARequestFromStandardInput)
{
    const QString items = markedItemsFile({"000003"});
    QFile file(items);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray request = file.readAll();
    const QString positions =
        writeFile("positions.json",
                  QJsonObject{{"fields", PositionFields},
                              {"rows", QJsonArray{QJsonArray{"S", "01"}, QJsonArray{"S", "02"}}}});

    QProcess program;
    // --items - reads the request from standard input; closing the write channel lets the program
    // see the end of its input.
    program.start(QStringLiteral(DIVIDIRCONTA_PROGRAM),
                  {"split-positions", "--db", db, "--items", "-", "--positions", positions});
    ASSERT_TRUE(program.waitForStarted());
    program.write(request);
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QJsonArray answer = QJsonDocument::fromJson(program.readAllStandardOutput()).array();
    ASSERT_EQ(answer.size(), 2);
    // One marked item over two seats gives 7 - 1 + 2 = 8 rows.
    EXPECT_EQ(answer[0]["rows"].toArray().size(), 8);

    // items given without its keys is a usage error and prints nothing on standard output.
    program.start(QStringLiteral(DIVIDIRCONTA_PROGRAM), {"items", "--db", db});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

TEST_F(CommandLine, TheDemoDatabaseComesWithItsParametersFileBesideTheProgram)
{
    // SetUp's demo-db wrote it where the package reads it for this program.
    MemoryTable table(QStringLiteral("cdsParametrosPim"));
    PimParameters parameters;
    // readParametersFile reads the file demo-db wrote; in it the demo store is 0001/01 and the two
    // CDPRODCONSU fields are empty.
    ASSERT_TRUE(readParametersFile(table, parameters)) << parametersFilePath().toStdString();
    EXPECT_EQ(parameters.CDFILIAL, "0001");
    EXPECT_EQ(parameters.CDLOJA, "01");
    EXPECT_EQ(parameters.CDPRODCONSUM, "");
    EXPECT_EQ(parameters.CDPRODCONSUF, "");
    // The couvert of the parameters is the demo's couvert product.
    bool couvertFound = false;
    for (const QJsonValue& row :
         run({"items", "--db", db, "0001", "0000000001", "0000000101"}).json()["rows"].toArray())
        couvertFound = couvertFound || row[4].toString() == parameters.CDPRODCOUVER;
    EXPECT_TRUE(couvertFound) << parameters.CDPRODCOUVER.toStdString();
}

TEST_F(CommandLine, DemoListsOneComandaWithItsItemsAndTotal)
{
    const CliRun one = run({"demo", "--db", db, "0001", "0000000001", "0000000101"});
    EXPECT_EQ(one.code, 0) << one.err.toStdString();
    // The listing of one comanda starts with this header line, appears only once, and includes the
    // comanda total.
    EXPECT_TRUE(one.out.startsWith("Comanda 0000000012  (filial 0001, loja 01, venda 0000000001, "
                                   "nº 0000000101, situação 1)\n"))
        << one.out.toStdString();
    EXPECT_EQ(one.out.count(QStringLiteral("Comanda ")), 1);
    EXPECT_TRUE(one.out.contains("total da comanda:"));

    const CliRun all = run({"demo", "--db", db});
    // Without keys every comanda is listed, six in the demo, and the single listing appears among
    // them unchanged.
    EXPECT_EQ(all.out.count(QStringLiteral("\nComanda ")) + 1, 6) << "every comanda of the demo";
    EXPECT_TRUE(all.out.contains(one.out));

    // An unknown comanda number exits 1 with a not-found message.
    const CliRun unknown = run({"demo", "--db", db, "0001", "0000000001", "0000009999"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("comanda não encontrada")) << unknown.err.toStdString();
}

// `show` finds the package first, then needs a window system: this test has neither a
// QApplication nor, unless told, the package beside it.
TEST_F(CommandLine, ShowSaysWhatIsMissingBeforeOpeningAnything)
{
    const QStringList show{"show", "--db", db, "0001", "0000000001", "0000000101", "--mode", "2"};

    // A package path that does not exist is reported with the path searched, and the command exits
    // 1.
    qputenv("DIVIDIRCONTA_PACKAGE", folder.filePath("nowhere.so").toUtf8());
    const CliRun noPackage = run(show);
    EXPECT_EQ(noPackage.code, 1);
    EXPECT_TRUE(noPackage.err.startsWith("dividirconta: pacote Pkg_Vok00110.so não encontrado; "
                                         "procurado em: " +
                                         folder.filePath("nowhere.so")))
        << noPackage.err.toStdString();

    // With the package found, the missing window system is reported next; the variable is unset so
    // later tests do not see it.
    qputenv("DIVIDIRCONTA_PACKAGE", PACKAGE_FILE);
    const CliRun noDisplay = run(show);
    qunsetenv("DIVIDIRCONTA_PACKAGE");
    EXPECT_EQ(noDisplay.code, 1);
    EXPECT_EQ(noDisplay.err, "dividirconta: show precisa de uma tela: defina DISPLAY\n");
    EXPECT_TRUE(noDisplay.out.isEmpty());
}

} // namespace
} // namespace dc::test
