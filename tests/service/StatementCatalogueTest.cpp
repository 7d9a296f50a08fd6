/*
 * Checks each SQL statement the split module runs, one at a time, against a database seeded with
 * sales, items and components, rather than through a whole split. The Catalogue fixture adds five
 * ordinary items and their components. Helpers add share rows, saved copies or extra positions as
 * a test needs. Write tests open a transaction with StartTrans on module() and end it with
 * RollbackTrans, so each case starts from the seeded rows. run() binds every parameter a statement
 * declares and runs it, and keys(), rows() and expectSums() read the outcome back.
 */
#include "service/StatementCatalogue.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Statement.h"
#include "platform/values/Decimal.h"
#include "service/DataModule.h"
#include "tests/support/SaleDatabase.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <map>
#include <utility>

namespace dc::test {
namespace {

// Branches, sales and comandas the seeded items use. B2, S2 and C201 place look-alikes outside
// comanda 101 of sale 1 in branch 0001.
const QString B1 = QStringLiteral("0001");
const QString B2 = QStringLiteral("0002");
const QString S1 = QStringLiteral("0000000001");
const QString S2 = QStringLiteral("0000000002");
const QString C101 = QStringLiteral("0000000101");
const QString C201 = QStringLiteral("0000000201");

// The 25 columns a split saves and an undo restores.
const QString SavedColumns = QStringLiteral(
    "CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, "
    "TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, "
    "VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, "
    "CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, NRPEDIDOPIM");
// The columns a share copies unchanged from the row it came from.
const QString CopiedColumns = QStringLiteral(
    "CDPRODUTO, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, IDPRODIMPFIS, CDLOJA, NRSEQPRODCOM, "
    "CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, "
    "IDORIGPEDCMD, NRPEDIDOPIM");
// The ten component columns, in the order component() inserts its values by position.
const QString ComponentColumns =
    QStringLiteral("CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, "
                   "VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST");

// One ITCOMANDAVEN row to seed. The defaults put it in comanda 101 of sale 1 of branch 0001 at
// position 01, unsplit, with quantity 1 at price 10.
struct Item
{
    QString branch = B1;
    QString sale = S1;
    QString comanda = C101;
    QString number;
    double quantity = 1;
    double price = 10;
    // A null QVariant in discount or surcharge writes SQL NULL; the origin fields below write NULL
    // while empty.
    QVariant discount = 0.0;
    QVariant surcharge = 0.0;
    QString position = QStringLiteral("01");
    QString split = QStringLiteral("N");
    QString originItem{};        // NRPRODORIG: shares among positions
    QString originComanda{};     // NRCOMANDAORI: shares moved into other comandas
    QString originComandaItem{}; // NRPRODCOMORI
};

// Null becomes NULL. Other values print with 17 significant digits so the double reaches the
// database unchanged, with 0.1 printing as 0.10000000000000001.
QString sqlNumber(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QString::number(value.toDouble(), 'g', 17);
}

// An empty text becomes NULL, which is how the unset origin fields of an Item reach the row.
QString sqlText(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Slash-joined key in the same shape keys() builds in SQL, so expected and read lists compare
// directly.
QString keyOf(const QString& branch, const QString& sale, const QString& comanda,
              const QString& number)
{
    return branch + QLatin1Char('/') + sale + QLatin1Char('/') + comanda + QLatin1Char('/') +
           number;
}

QString keyOf(const Item& item)
{
    return keyOf(item.branch, item.sale, item.comanda, item.number);
}

// Starts with a space so it can follow a table name directly.
QString whereKey(const Item& item)
{
    return QStringLiteral(" WHERE CDFILIAL = '%1' AND NRVENDAREST = '%2' AND NRCOMANDA = '%3' "
                          "AND NRPRODCOMVEN = '%4'")
        .arg(item.branch, item.sale, item.comanda, item.number);
}

// Sorts an expected list the way keys() orders its rows.
QStringList sortedLines(QStringList lines)
{
    lines.sort();
    return lines;
}

// Removes one copy of each line and fails for any line that is not present, so an expected removal
// cannot pass unnoticed.
QStringList without(QStringList lines, const QStringList& removed)
{
    for (const QString& line : removed)
        EXPECT_TRUE(lines.removeOne(line)) << line.toStdString() << " was not there to remove";
    return lines;
}

// Ordinary items: A and B in comanda 101 of sale 1; C in comanda 201 of sale 2; D the twin of
// A in another branch; E the twin of A in a comanda numbered 101 of sale 2.
const Item A{.number = "000001", .quantity = 2, .discount = 0.10, .surcharge = 0.05};
const Item B{.number = "000002", .price = 3, .position = "02"};
const Item C{.sale = S2, .comanda = C201, .number = "000001", .price = 4};
// D and E share A's number but differ in branch or sale, so a statement keyed only on comanda and
// item number would reach them.
const Item D{.branch = B2, .number = "000001", .quantity = 2};
const Item E{.sale = S2, .number = "000001", .price = 5};

// Shares among positions in comanda 101, and look-alikes elsewhere.
const Item P1{.number = "000003",
              .quantity = 0.5,
              .price = 3.99,
              .discount = 0.03,
              .surcharge = QVariant(),
              .split = "S",
              .originItem = "000001"};
// P1 and P2 are A's shares: quantities 0.5 + 0.5 make 1.0. Each leaves one amount null, P1 the
// surcharge and P2 the discount.
const Item P2{.number = "000004",
              .quantity = 0.5,
              .price = 3.99,
              .discount = QVariant(),
              .surcharge = 0.02,
              .position = "02",
              .split = "S",
              .originItem = "000001"};
// P3 is the only share of B.
const Item P3{.number = "000005",
              .price = 3,
              .discount = 0.01,
              .surcharge = 0.01,
              .position = "03",
              .split = "S",
              .originItem = "000002"};
// Q1 names A's number as origin but lies in comanda 201 of sale 2; Q2 lies in branch 0002.
const Item Q1{.sale = S2,
              .comanda = C201,
              .number = "000003",
              .quantity = 7,
              .split = "S",
              .originItem = "000001"};
const Item Q2{
    .branch = B2, .number = "000003", .quantity = 7, .split = "S", .originItem = "000001"};

// Shares moved out of comandas numbered 101 of branch 0001: M1 and M2 lie in two sales, M3
// came from item 000002. N1 is the same in another branch, N2 came from comanda 201.
const Item M1{.sale = S2,
              .comanda = C201,
              .number = "000010",
              .quantity = 0.5,
              .price = 3.99,
              .discount = 0.03,
              .surcharge = QVariant(),
              .split = "S",
              .originComanda = C101,
              .originComandaItem = "000001"};
// M2 lies in comanda 101 of sale 1 under the same number as M1 in sale 2, so only the sale tells
// them apart: together 0.5 + 0.25 of item 000001.
const Item M2{.number = "000010",
              .quantity = 0.25,
              .price = 4,
              .discount = QVariant(),
              .surcharge = 0.02,
              .split = "S",
              .originComanda = C101,
              .originComandaItem = "000001"};
const Item M3{.sale = S2,
              .comanda = C201,
              .number = "000012",
              .price = 3,
              .discount = 0.01,
              .surcharge = 0.01,
              .split = "S",
              .originComanda = C101,
              .originComandaItem = "000002"};
const Item N1{.branch = B2,
              .number = "000010",
              .quantity = 7,
              .split = "S",
              .originComanda = C101,
              .originComandaItem = "000001"};
const Item N2{.sale = S2,
              .comanda = C201,
              .number = "000013",
              .quantity = 7,
              .split = "S",
              .originComanda = C201,
              .originComandaItem = "000001"};

using Binding = std::pair<QString, QVariant>;

// Seeds three sales and the items A to E. A has two components, C, D and E have one each, and B
// has none, which several tests rely on.
class Catalogue : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        exec("INSERT INTO VENDAREST VALUES ('0001', '0000000001', '01', 1, 4)");
        exec("INSERT INTO VENDAREST VALUES ('0001', '0000000002', '01', 1, 4)");
        exec("INSERT INTO VENDAREST VALUES ('0002', '0000000001', '01', 1, 4)");
        for (const Item& item : {A, B, C, D, E})
            add(item);
        component(A, "0000000003", 1, 0.10, "Arroz");
        component(A, "0000000001", 2, 0.05, "Farofa");
        for (const Item& item : {C, D, E})
            component(item, "0000000003", 1, 0.10, "Arroz");
    }

    // Writes 31 named columns. Fixed values fill most of them, the price is also written as
    // VRPRECCLCOMVEN, and the number appears inside TXPRODCOMVEN. DSCOMANDAORI gets a label only
    // when the item records an origin comanda.
    void add(const Item& item)
    {
        // The first arg call fills %1 to %9. The second fills %10 to %14, the lowest placeholders
        // left after the first.
        exec(QStringLiteral(
                 "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                 "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                 "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                 "NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, "
                 "CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, "
                 "NRPRODORIG, NRPEDIDOPIM, DSCOMANDAORI, NRCOMANDAORI, NRPRODCOMORI, "
                 "NRMESADSCOMORIT) VALUES ('%1', '%2', '%3', '%4', '0000000001', %5, %6, "
                 "'texto %4', '1', %7, '%8', '2026-12-12T19:00:00.000', 'S', '01', %9, '002', "
                 "'0000000031', '0005', %6, 'PROMO1', '0007', 'SENHA', 'bem passado', 'C', "
                 "'%10', %11, 42, %12, %13, %14, 'Mesa 4')")
                 .arg(item.branch, item.sale, item.comanda, item.number, sqlNumber(item.quantity),
                      sqlNumber(item.price), sqlNumber(item.discount), item.position,
                      sqlNumber(item.surcharge))
                 .arg(item.split, sqlText(item.originItem),
                      item.originComanda.isEmpty() ? QStringLiteral("NULL")
                                                   : QStringLiteral("'0000000012'"),
                      sqlText(item.originComanda), sqlText(item.originComandaItem)));
    }

    // Inserts a component row by position, with price 0.5 and observation 'obs' fixed.
    void component(const Item& item, const QString& product, double quantity, double discount,
                   const QString& text)
    {
        exec(QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('%1', '%2', '%3', '%4', '%5', %6, "
                            "0.5, %7, '%8', 'obs')")
                 .arg(item.branch, item.sale, item.comanda, item.number, product,
                      sqlNumber(quantity), sqlNumber(discount), text));
    }

    // Each share gets one component of product 0000000003, which the undo tests expect removed
    // along with it.
    void addPositionShares()
    {
        for (const Item& share : {P1, P2, P3, Q1, Q2}) {
            add(share);
            component(share, "0000000003", 0.5, 0.05, "Arroz");
        }
    }

    // The same for the moved shares M1 to N2.
    void addMovedShares()
    {
        for (const Item& share : {M1, M2, M3, N1, N2}) {
            add(share);
            component(share, "0000000003", 0.5, 0.05, "Arroz");
        }
    }

    // What a split leaves of an item: its saved copies, and no live rows.
    void saveAndRemove(const Item& item)
    {
        // Only the 25 saved columns are copied, so the copy carries no share marks. Components
        // copy whole, so both component tables share one layout. The live rows are deleted only
        // after both copies exist.
        exec("INSERT INTO ITCMDVENORIG (" + SavedColumns + ") SELECT " + SavedColumns +
             " FROM ITCOMANDAVEN" + whereKey(item));
        exec("INSERT INTO ITCMDESTORIG SELECT * FROM ITCOMANDAEST" + whereKey(item));
        exec("DELETE FROM ITCOMANDAVEN" + whereKey(item));
        exec("DELETE FROM ITCOMANDAEST" + whereKey(item));
    }

    // Sets every parameter, then runs the statement as its kind demands.
    void run(Statement& statement, std::initializer_list<Binding> bindings)
    {
        // close and clearParams come first, so a statement reused across cases keeps no open
        // cursor or earlier values.
        QSet<QString> bound;
        statement.close();
        statement.clearParams();
        for (const auto& [name, value] : bindings) {
            statement.setParam(name, value);
            bound.insert(name);
        }
        QSet<QString> declared;
        for (const ParamDef& param : statement.params())
            declared.insert(param.name);
        // Every declared parameter must be bound and no other, so a test that misses or misnames
        // one fails here.
        EXPECT_EQ(bound, declared) << statement.name().toStdString();
        // Queries are opened so their rows can be read; commands are executed.
        if (statement.kind() == StatementKind::Query)
            statement.open();
        else
            statement.execute();
    }

    QStringList keys(const QString& table)
    {
        // Concatenated and ordered in SQL, so the list compares with keyOf() values.
        return rows("SELECT CDFILIAL || '/' || NRVENDAREST || '/' || NRCOMANDA || '/' || "
                    "NRPRODCOMVEN FROM " +
                    table + " ORDER BY 1");
    }

    QStringList componentKeys(const QString& table)
    {
        return rows("SELECT CDFILIAL || '/' || NRVENDAREST || '/' || NRCOMANDA || '/' || "
                    "NRPRODCOMVEN || ' ' || CDPRODUTO FROM " +
                    table + " ORDER BY 1");
    }

    QStringList savedColumnsOf(const QString& table, const Item& item)
    {
        return rows("SELECT " + SavedColumns + " FROM " + table + whereKey(item));
    }

    // The entry time of an item row as the engine gives it back (text on SQLite, a date-time on
    // PostgreSQL), read as a date-time.
    QDateTime entryTime(const Item& item)
    {
        return TemporaryDatabase::scalar(connection(),
                                         "SELECT DTHRINCOMVEN FROM ITCOMANDAVEN" + whereKey(item))
            .toDateTime();
    }

    // Ordered by product so an item's component rows compare in a fixed order.
    QStringList componentsOf(const QString& table, const Item& item)
    {
        return rows("SELECT " + ComponentColumns + " FROM " + table + whereKey(item) +
                    " ORDER BY CDPRODUTO");
    }
};

// Sums of a checking query, read the way the split reads them.
struct Sums
{
    double quantity;
    double discount;
    double surcharge;
};

// Stops the check when the query returned no row. Sums are compared within 1e-9 because they come
// back as floating values.
void expectSums(const Statement& query, const Sums& expected, const std::string& label)
{
    ASSERT_FALSE(query.eof()) << label;
    EXPECT_NEAR(query.fieldAsFloat("QTPRODCOMVEN"), expected.quantity, 1e-9) << label;
    EXPECT_NEAR(query.fieldAsFloat("VRDESCCOMVEN"), expected.discount, 1e-9) << label;
    EXPECT_NEAR(query.fieldAsFloat("VRACRCOMVEN"), expected.surcharge, 1e-9) << label;
}

// --- texts and names -------------------------------------------------------------------------

// Parameter names in the order they occur, quoted literals left out.
QStringList namesInText(QString text)
{
    // Quoted literals are blanked first, so a colon inside one, such as in a time, is not taken
    // for a parameter.
    static const QRegularExpression literal(QStringLiteral("'[^']*'"));
    // The look-behind skips a colon after another colon or a word character. So in "X = :A AND Y =
    // ':B' AND Z::TEXT", only A is found.
    static const QRegularExpression name(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    text.replace(literal, QStringLiteral("''"));
    QStringList names;
    for (auto it = name.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QStringList paramNames(const QList<ParamDef>& params)
{
    QStringList names;
    for (const ParamDef& param : params)
        names << param.name;
    return names;
}

QStringList defNames(const QList<StatementDef>& defs)
{
    QStringList names;
    for (const StatementDef& def : defs)
        names << def.name;
    return names;
}

// Checks the catalogue's names and their order: 22 statements and 4 lookups.
TEST(StatementCatalogue, HoldsTheTwentyTwoStatementsAndFourLookupsInOrder)
{
    EXPECT_EQ(defNames(catalogueStatements()),
              (QStringList{"acmInsItCmdVenOrig",   "acmInsItCmdEstOrig",    "acmInsItComandaVen",
                           "acmInsItComandaEst",   "adqValidaTotal",        "acmUpdAcertaTotal",
                           "adqValidaTotalItem",   "acmDelItComandaEst",    "acmDelItComandaVen",
                           "acmUpdNrPesMesaVen",   "adqValidaOrigem",       "acmDelItComandaEstDiv",
                           "acmDelItensDivididos", "acmInsItensOriginais",  "acmInsItComandaEstOri",
                           "acmDelItensOriginais", "acmInsItComandaVenCmd", "acmInsItComandaEstCmd",
                           "adqValidaTotalCMD",    "adqValidaTotalItemCMD", "acmDelItCmdEstCMD",
                           "acmDelItCmdVenCMD"}));
    EXPECT_EQ(defNames(lookupStatements()),
              (QStringList{"adqNrPosMesa", "adqItProdVend", "adqValComanda", "adqVdComandaOri"}));
    // The prefix tells the kind: adq returns rows, acm returns none.
    for (const auto* list : {&lookupStatements(), &catalogueStatements()}) {
        for (const StatementDef& def : *list) {
            EXPECT_EQ(def.kind,
                      def.name.startsWith("adq") ? StatementKind::Query : StatementKind::Command)
                << def.name.toStdString();
        }
    }
}

TEST_F(Catalogue, EveryTextPreparesOnTheEngineAndListsItsParametersInTextOrder)
{
    // The dialect of the connection under test decides which engine lines are checked.
    const SqlDialect dialect = connection().dialect();
    QList<const StatementDef*> defs;
    // Safeguard statements are checked here too, though the name test above leaves them out.
    for (const auto* list : {&lookupStatements(), &catalogueStatements(), &safeguardStatements()})
        for (const StatementDef& def : *list)
            defs << &def;
    for (const StatementDef* def : defs) {
        // An engine's own texts must keep the parameters in the same order.
        const QString text = engineLines(*def, dialect).join('\n');
        const std::string name = def->name.toStdString();
        // The parameter list must name the placeholders in the order they occur in the text.
        EXPECT_EQ(namesInText(text), paramNames(def->params)) << name;
        const QString rewritten = rewriteForDialect(text, dialect);
        if (dialect == SqlDialect::Sqlite) {
            // After rewriting, no ISNULL may remain on SQLite and no CONVERT on any engine.
            // Preparing the text then shows the engine accepts it.
            EXPECT_FALSE(rewritten.contains("ISNULL", Qt::CaseInsensitive)) << name;
        }
        EXPECT_FALSE(rewritten.contains("CONVERT", Qt::CaseInsensitive)) << name;
        QSqlQuery query(connection().database());
        EXPECT_TRUE(query.prepare(rewritten))
            << name << ": " << query.lastError().text().toStdString();
    }

    // The texts the module runs after connecting: the stored and engine texts replace a few.
    TrdmDividirConta& m = module();
    for (Statement* statement : m.statements()) {
        const std::string name = statement->name().toStdString();
        // Only these three are exempt from matching their engine lines; every statement still has
        // to list its parameters in text order and prepare.
        if (statement != &m.adqNrPosMesa && statement != &m.adqValComanda &&
            statement != &m.acmInsItComandaEst) {
            EXPECT_EQ(statement->lines(), engineLines(findStatementDef(statement->name()), dialect))
                << name;
        }
        EXPECT_EQ(namesInText(statement->text()), paramNames(statement->params())) << name;
        QSqlQuery query(connection().database());
        EXPECT_TRUE(query.prepare(statement->textFor(dialect)))
            << name << ": " << query.lastError().text().toStdString();
    }
    // On PostgreSQL the split locks the rows it decides from.
    EXPECT_EQ(m.adqStoredItem.text().contains("FOR UPDATE"), dialect == SqlDialect::Postgres);
}

// Runs on SQLite only, where these two deletes take the embedded engine's texts.
TEST_F(Catalogue, ShareComponentDeletesFindRowsByKeyOnTheEmbeddedEngine)
{
    if (backend() != Backend::Sqlite)
        GTEST_SKIP() << "texts and plans of the embedded engine";
    // Run as written, these deletes read every component row of the database.
    TrdmDividirConta& m = module();
    for (Statement* statement : {&m.acmDelItComandaEstDiv, &m.acmDelItCmdEstCMD}) {
        EXPECT_EQ(statement->lines(), embeddedEngineTexts().value(statement->name()));
        QSqlQuery plan(connection().database());
        QString text = statement->textFor(SqlDialect::Sqlite);
        // Each named parameter becomes a literal, which is enough for EXPLAIN to plan the query.
        text.replace(QRegularExpression(":[A-Z_]+"), "'0001'"); // the plan needs no values
        ASSERT_TRUE(plan.exec("EXPLAIN QUERY PLAN " + text))
            << plan.lastError().text().toStdString();
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        EXPECT_FALSE(steps.join('\n').contains("SCAN")) << steps.join('\n').toStdString();
    }
}

TEST_F(Catalogue, ItemTextConversionKeepsThirtyCharactersOnSqlite)
{
    const QString rewritten =
        rewriteForDialect(findStatementDef("adqItProdVend").lines.join('\n'), SqlDialect::Sqlite);
    // The item text is cast to text and cut to its first 30 characters.
    EXPECT_TRUE(rewritten.contains("SUBSTR(CAST(I.TXPRODCOMVEN AS TEXT), 1, 30) AS TXPRODCOMVEN"))
        << rewritten.toStdString();
}

// --- saving rows ------------------------------------------------------------------------------

TEST_F(Catalogue, SavingCopiesOneItemRowAndItsComponentsUnchanged)
{
    TrdmDividirConta& m = module();
    // Both saves run inside a transaction, so the rollback can show they left nothing behind.
    m.StartTrans();
    for (const Item& item : {A, B}) {
        // Each item is saved by its four key fields, its row first and then its components.
        for (Statement* statement : {&m.acmInsItCmdVenOrig, &m.acmInsItCmdEstOrig}) {
            run(*statement, {{"CDFILIAL", item.branch},
                             {"NRVENDAREST", item.sale},
                             {"NRCOMANDA", item.comanda},
                             {"NRPRODCOMVEN", item.number}});
        }
    }
    EXPECT_EQ(keys("ITCMDVENORIG"), (QStringList{keyOf(A), keyOf(B)}));
    // The saved row equals the live one over the 25 saved columns.
    EXPECT_EQ(savedColumnsOf("ITCMDVENORIG", A), savedColumnsOf("ITCOMANDAVEN", A));
    EXPECT_EQ(savedColumnsOf("ITCMDVENORIG", B), savedColumnsOf("ITCOMANDAVEN", B));
    // B has no components; the twins of A (C, D, E) keep theirs unsaved.
    EXPECT_EQ(componentKeys("ITCMDESTORIG"),
              (QStringList{keyOf(A) + " 0000000001", keyOf(A) + " 0000000003"}));
    EXPECT_EQ(componentsOf("ITCMDESTORIG", A), componentsOf("ITCOMANDAEST", A));
    m.RollbackTrans();
    EXPECT_EQ(keys("ITCMDVENORIG"), QStringList());
    EXPECT_EQ(keys("ITCMDESTORIG"), QStringList());
}

// --- writing shares in the same comanda -------------------------------------------------------

TEST_F(Catalogue, ShareInTheSameComandaTakesTheGivenAmountsAndCopiesTheRest)
{
    TrdmDividirConta& m = module();
    const QStringList before = keys("ITCOMANDAVEN");
    m.StartTrans();
    // Copies row NRPRODCOMVEN_OLD of the given comanda under the new number. The copy takes the
    // quantity, discount, position, entry time, surcharge and coupon sequence given here.
    run(m.acmInsItComandaVen, {{"NRPRODCOMVEN", "000010"},
                               {"QTPRODCOMVEN", 0.5},
                               {"VRDESCCOMVEN", 0.03},
                               {"NRLUGARMESA", "03"},
                               {"DTHRINCOMVEN", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))},
                               {"VRACRCOMVEN", 0.01},
                               {"NRSEQPRODCUP", "0000000077"},
                               {"NRPRODCOMVEN_OLD", A.number},
                               {"CDFILIAL", B1},
                               {"NRVENDAREST", S1},
                               {"NRCOMANDA", C101}});
    // The share's key is A's key under the new number.
    Item share = A;
    share.number = "000010";
    EXPECT_EQ(keys("ITCOMANDAVEN"), sortedLines(before + QStringList{keyOf(share)}))
        << "only A is copied, not its twins in another branch or sale";
    // The share is marked S with A's number as NRPRODORIG. The origin-comanda fields stay null for
    // a share within its own comanda.
    EXPECT_EQ(rows("SELECT QTPRODCOMVEN, VRDESCCOMVEN, NRLUGARMESA, VRACRCOMVEN, NRSEQPRODCUP, "
                   "IDDIVIDECONTA, NRPRODORIG, NRCOMANDAORI, NRPRODCOMORI, DSCOMANDAORI "
                   "FROM ITCOMANDAVEN" +
                   whereKey(share)),
              QStringList{"0.5|0.03|03|0.01|0000000077|S|000001|<null>|<null>|<null>"});
    EXPECT_EQ(entryTime(share), QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(rows("SELECT " + CopiedColumns + " FROM ITCOMANDAVEN" + whereKey(share)),
              rows("SELECT " + CopiedColumns + " FROM ITCOMANDAVEN" + whereKey(A)));

    // An origin that does not exist: nothing to copy, and no error.
    const QStringList withShare = keys("ITCOMANDAVEN");
    // An origin number that no row has copies nothing: the insert runs without error and the table
    // is unchanged.
    EXPECT_NO_THROW(run(m.acmInsItComandaVen, {{"NRPRODCOMVEN", "000011"},
                                               {"QTPRODCOMVEN", 0.5},
                                               {"VRDESCCOMVEN", 0.0},
                                               {"NRLUGARMESA", "01"},
                                               {"DTHRINCOMVEN", QDateTime::currentDateTime()},
                                               {"VRACRCOMVEN", 0.0},
                                               {"NRSEQPRODCUP", "0000000078"},
                                               {"NRPRODCOMVEN_OLD", "000099"},
                                               {"CDFILIAL", B1},
                                               {"NRVENDAREST", S1},
                                               {"NRCOMANDA", C101}}));
    EXPECT_EQ(keys("ITCOMANDAVEN"), withShare);
    m.RollbackTrans();
}

TEST_F(Catalogue, ShareComponentsAreDividedAndTruncated)
{
    TrdmDividirConta& m = module();
    const QStringList before = componentKeys("ITCOMANDAEST");
    m.StartTrans();
    for (const Item& origin : {A, B}) {
        // NRPOSICAO 3 divides each component of the origin by three into the share's component
        // rows.
        run(m.acmInsItComandaEst, {{"NRPRODCOMVEN", "000010"},
                                   {"NRPOSICAO", 3},
                                   {"CDFILIAL", B1},
                                   {"NRVENDAREST", S1},
                                   {"NRCOMANDA", C101},
                                   {"NRPRODCOMVEN_OLD", origin.number}});
    }
    // 1/3 -> 0.333 and 0.10/3 -> 0.03; 2/3 -> 0.666 and 0.05/3 -> 0.01, where rounding would
    // give 0.667 and 0.02. B has no components, so it adds none.
    EXPECT_EQ(
        rows("SELECT " + ComponentColumns +
             " FROM ITCOMANDAEST WHERE NRPRODCOMVEN = '000010' ORDER BY CDPRODUTO"),
        (QStringList{"0001|0000000001|0000000101|000010|0000000001|0.666|0.5|0.01|Farofa|obs",
                     "0001|0000000001|0000000101|000010|0000000003|0.333|0.5|0.03|Arroz|obs"}));
    // Only A's two components were added, since B has none.
    EXPECT_EQ(componentKeys("ITCOMANDAEST").size(), before.size() + 2);
    m.RollbackTrans();
}

TEST_F(Catalogue, AdjustingTotalsAddsToOneRowAndLeavesNullAmountsNull)
{
    struct Case
    {
        const char* name;
        const char* arrange;
        const char* expected; // quantity|discount|surcharge of A afterwards
    };
    // Each case adds -0.5, 0.02 and 0.01 to A. Quantity 2 - 0.5 = 1.5, discount 0.10 + 0.02 = 0.12
    // and surcharge 0.05 + 0.01 = 0.06, while an amount that was null stays null.
    const Case cases[] = {
        {"amounts set", "", "1.5|0.12|0.06"},
        {"discount null", "UPDATE ITCOMANDAVEN SET VRDESCCOMVEN = NULL", "1.5|<null>|0.06"},
        {"surcharge null", "UPDATE ITCOMANDAVEN SET VRACRCOMVEN = NULL", "1.5|0.12|<null>"},
    };
    TrdmDividirConta& m = module();
    for (const Case& c : cases) {
        m.StartTrans();
        // An empty arrange keeps the seeded amounts. The arranging update nulls the column on
        // every row, and the rollback at the end of the case undoes it.
        if (*c.arrange)
            exec(c.arrange);
        // Every row but A's is captured to show the update touches no other row, A's twins D and E
        // included.
        const QString others =
            rows("SELECT * FROM ITCOMANDAVEN WHERE NOT (CDFILIAL = '0001' AND NRVENDAREST = "
                 "'0000000001' AND NRPRODCOMVEN = '000001') ORDER BY 1, 2, 3, 4")
                .join('\n');
        run(m.acmUpdAcertaTotal, {{"QTPRODCOMVEN", -0.5},
                                  {"VRDESCCOMVEN", 0.02},
                                  {"VRACRCOMVEN", 0.01},
                                  {"CDFILIAL", B1},
                                  {"NRVENDAREST", S1},
                                  {"NRCOMANDA", C101},
                                  {"NRPRODCOMVEN", A.number}});
        EXPECT_EQ(rows("SELECT ROUND(QTPRODCOMVEN, 6), ROUND(VRDESCCOMVEN, 6), "
                       "ROUND(VRACRCOMVEN, 6) FROM ITCOMANDAVEN" +
                       whereKey(A)),
                  QStringList{c.expected})
            << c.name;
        EXPECT_EQ(rows("SELECT * FROM ITCOMANDAVEN WHERE NOT (CDFILIAL = '0001' AND NRVENDAREST "
                       "= '0000000001' AND NRPRODCOMVEN = '000001') ORDER BY 1, 2, 3, 4")
                      .join('\n'),
                  others)
            << c.name;
        m.RollbackTrans();
    }
}

// --- completing and checking ------------------------------------------------------------------

TEST_F(Catalogue, ShareSumsCountOneItemOrWithTAllSharesOfTheComanda)
{
    addPositionShares();
    struct Case
    {
        const char* item;
        Sums sums;
    };
    // Only shares of comanda 101 in sale 1 of branch 0001 count: not A and B, not Q1 or Q2.
    const Case cases[] = {
        {"000001", {1.0, 0.03, 0.02}},
        {"000002", {1.0, 0.01, 0.01}},
        {"T", {2.0, 0.04, 0.03}},
        {"000009", {0, 0, 0}}, // no share: the sums are null and read 0
    };
    // For 000001, SUM skips P2's null discount and P1's null surcharge, giving 0.03 and 0.02. 'T'
    // sums P1, P2 and P3 to 2.0, 0.04 and 0.03.
    TrdmDividirConta& m = module();
    for (const Case& c : cases) {
        run(m.adqValidaTotal, {{"P_CDFILIAL", B1},
                               {"P_NRVENDAREST", S1},
                               {"P_NRCOMANDA", C101},
                               {"P_NRPRODORIG", c.item}});
        expectSums(m.adqValidaTotal, c.sums, c.item);
    }
    // After the last case the sum itself is null; fieldAsFloat is what reads it as 0.
    EXPECT_TRUE(m.adqValidaTotal.fieldValue("QTPRODCOMVEN").isNull());
}

TEST_F(Catalogue, ShareLineValuesCutTheProductToCents)
{
    addPositionShares();
    TrdmDividirConta& m = module();
    run(m.adqValidaTotalItem, {{"P_CDFILIAL", B1},
                               {"P_NRVENDAREST", S1},
                               {"P_NRCOMANDA", C101},
                               {"P_NRPRODORIG", "000001"}});
    // 0.5 x 3.99 = 1.995 cuts to 1.99; a missing discount or surcharge counts as 0.
    QStringList lines;
    // Each row gives its share number and the line total VRTOTAL.
    for (m.adqValidaTotalItem.first(); !m.adqValidaTotalItem.eof(); m.adqValidaTotalItem.next()) {
        lines << m.adqValidaTotalItem.fieldAsString("NRPRODCOMVEN") + "|" +
                     QString::number(m.adqValidaTotalItem.fieldAsFloat("VRTOTAL"), 'f', 6);
    }
    lines.sort();
    // Each line total is the cut product less the discount plus the surcharge: P1 gives 1.99 -
    // 0.03 = 1.96, and P2 gives 1.99 + 0.02 = 2.01.
    EXPECT_EQ(lines, (QStringList{"000003|1.960000", "000004|2.010000"}));
}

// The statements that truncate give the cents of the decimal cut (Trunc2's), on every engine:
// trunc(x * 100) / 100 would turn 1.15 into 1.14 and 0.3 x 10.00 into 2.99.
TEST_F(Catalogue, TruncatingStatementsCutTheDecimalValueOnEveryEngine)
{
    TrdmDividirConta& m = module();
    m.StartTrans();
    // The seeded components are cleared, so the division check below joins only the components
    // added here.
    exec("DELETE FROM ITCOMANDAEST");
    // Eight quantities times 28 prices, at cents 1, 38 and on up to 1000, make 224 shares,
    // numbered 000101 to 000324.
    const double quantities[] = {1, 0.3, 3, 0.5, 1.5, 0.7, 2.25, 0.1};
    std::map<QString, double> expectedTotal;
    int number = 100;
    int naiveWouldDiffer = 0;
    for (const double quantity : quantities) {
        for (int cents = 1; cents <= 1000; cents += 37) {
            const double price = cents / 100.0;
            Item share = P1;
            share.number = QString::number(++number).rightJustified(6, '0');
            share.quantity = quantity;
            share.price = price;
            share.discount = 0.0;
            share.surcharge = 0.0;
            add(share);
            // The expected total is the decimal cut of quantity times price.
            expectedTotal[share.number] = truncateDecimalValue(quantity * price, 2);
            // Counts the values where the binary trunc(x * 100) / 100 would give a different
            // total.
            naiveWouldDiffer +=
                std::trunc(quantity * price * 100) / 100 != expectedTotal[share.number];
            // Each share also adds a component to A, under a product code of its own, whose
            // quantity and discount both equal the product.
            component(A, "C" + share.number, quantity * price, quantity * price, "x");
        }
    }
    ASSERT_GT(naiveWouldDiffer, 0) << "the values must include ones a binary cut gets wrong";

    run(m.adqValidaTotalItem, {{"P_CDFILIAL", B1},
                               {"P_NRVENDAREST", S1},
                               {"P_NRCOMANDA", C101},
                               {"P_NRPRODORIG", "000001"}});
    int checked = 0;
    for (m.adqValidaTotalItem.first(); !m.adqValidaTotalItem.eof(); m.adqValidaTotalItem.next()) {
        const QString item = m.adqValidaTotalItem.fieldAsString("NRPRODCOMVEN");
        // Rows this test did not make are skipped.
        if (!expectedTotal.count(item))
            continue;
        // Compared exactly: the statement must give the decimal cut itself, not a value within a
        // tolerance.
        EXPECT_EQ(m.adqValidaTotalItem.fieldAsFloat("VRTOTAL"), expectedTotal[item])
            << item.toStdString();
        ++checked;
    }
    // Each share made here was returned and checked exactly once.
    EXPECT_EQ(checked, static_cast<int>(expectedTotal.size()));

    for (const int shares : {3, 7}) {
        // Shares 000093 and 000097 take A's components divided by 3 and by 7.
        const QString share = QStringLiteral("00009%1").arg(shares);
        run(m.acmInsItComandaEst, {{"NRPRODCOMVEN", share},
                                   {"NRPOSICAO", shares},
                                   {"CDFILIAL", B1},
                                   {"NRVENDAREST", S1},
                                   {"NRCOMANDA", C101},
                                   {"NRPRODCOMVEN_OLD", A.number}});
        QSqlQuery divided(connection().database());
        // Joins each divided component to A's component by product code.
        ASSERT_TRUE(divided.exec(QStringLiteral("SELECT S.QTPROCOMEST, S.VRDESITCOMEST, "
                                                "O.QTPROCOMEST FROM ITCOMANDAEST S, ITCOMANDAEST O"
                                                " WHERE S.NRPRODCOMVEN = '%1' AND O.NRPRODCOMVEN = "
                                                "'000001' AND S.CDPRODUTO = O.CDPRODUTO")
                                     .arg(share)));
        int components = 0;
        while (divided.next()) {
            // The whole discount was written equal to the quantity, so one value is the whole for
            // both cuts: the quantity to 3 decimals, the discount to 2.
            const double whole = divided.value(2).toDouble();
            EXPECT_EQ(divided.value(0).toDouble(), truncateDecimalValue(whole / shares, 3))
                << whole << " / " << shares;
            EXPECT_EQ(divided.value(1).toDouble(), truncateDecimalValue(whole / shares, 2))
                << whole << " / " << shares;
            ++components;
        }
        // There is one divided component for each component added to A above.
        EXPECT_EQ(components, static_cast<int>(expectedTotal.size()));
    }
    m.RollbackTrans();
}

TEST_F(Catalogue, SavedRowSumsCountTheWholeComanda)
{
    // Nulls the surcharge of every row numbered 000001, A included, and the discount of every row
    // numbered 000002, B included, before saving.
    exec("UPDATE ITCOMANDAVEN SET VRACRCOMVEN = NULL WHERE NRPRODCOMVEN = '000001'");
    exec("UPDATE ITCOMANDAVEN SET VRDESCCOMVEN = NULL WHERE NRPRODCOMVEN = '000002'");
    for (const Item& item : {A, B, C, D, E})
        saveAndRemove(item);
    TrdmDividirConta& m = module();
    // Only saved rows of comanda 101 in sale 1 of branch 0001 count. A's quantity 2 plus B's 1
    // make 3.0, A's discount 0.10 plus B's null give 0.10, and the surcharges null and 0 give 0. D
    // and E, saved under A's number, add nothing.
    run(m.adqValidaOrigem, {{"P_CDFILIAL", B1}, {"P_NRVENDAREST", S1}, {"P_NRCOMANDA", C101}});
    expectSums(m.adqValidaOrigem, {3.0, 0.10, 0.0}, "A and B");
    // Comanda 201 of sale 1 has no saved rows, so the sums come back null and read 0.
    run(m.adqValidaOrigem, {{"P_CDFILIAL", B1}, {"P_NRVENDAREST", S1}, {"P_NRCOMANDA", C201}});
    expectSums(m.adqValidaOrigem, {0, 0, 0}, "nothing saved");
}

// --- removing the split item ------------------------------------------------------------------

TEST_F(Catalogue, RemovingDeletesOneItemAndItsComponentsOnly)
{
    TrdmDividirConta& m = module();
    const QStringList items = keys("ITCOMANDAVEN");
    const QStringList components = componentKeys("ITCOMANDAEST");
    m.StartTrans();
    // Components are deleted first, then the item, each by its four key fields.
    for (Statement* statement : {&m.acmDelItComandaEst, &m.acmDelItComandaVen}) {
        run(*statement, {{"CDFILIAL", B1},
                         {"NRVENDAREST", S1},
                         {"NRCOMANDA", C101},
                         {"NRPRODCOMVEN", A.number}});
    }
    // Only A's key is gone; D and E keep their rows though they share its number.
    EXPECT_EQ(keys("ITCOMANDAVEN"), without(items, {keyOf(A)}));
    EXPECT_EQ(componentKeys("ITCOMANDAEST"),
              without(components, {keyOf(A) + " 0000000001", keyOf(A) + " 0000000003"}));
    m.RollbackTrans();
}

// --- head count -------------------------------------------------------------------------------

TEST_F(Catalogue, HeadCountOnlyRisesToTheComandasDistinctPositions)
{
    // Comanda 101 of sale 1 uses positions 01 and 02; another comanda of the sale uses three
    // more, which must not count.
    for (const char* position : {"03", "04", "05"})
        add({.comanda = "0000000102", .number = QString("0000") + position, .position = position});
    struct Case
    {
        const char* before;
        const char* after;
    };
    // The count rises to 2, the distinct positions 01 and 02 of comanda 101, only when it is
    // lower. A count of 3 stays 3, and a null count stays null.
    const Case cases[] = {{"1", "2"}, {"2", "2"}, {"3", "3"}, {"NULL", "<null>"}};
    TrdmDividirConta& m = module();
    for (const Case& c : cases) {
        m.StartTrans();
        exec(QString("UPDATE VENDAREST SET NRPESMESAVEN = %1 WHERE CDFILIAL = '0001' AND "
                     "NRVENDAREST = '0000000001'")
                 .arg(c.before));
        run(m.acmUpdNrPesMesaVen, {{"CDFILIAL", B1}, {"NRVENDAREST", S1}, {"NRCOMANDA", C101}});
        // The other sales' counts are unchanged.
        EXPECT_EQ(rows("SELECT CDFILIAL, NRVENDAREST, NRPESMESAVEN FROM VENDAREST ORDER BY 1, 2"),
                  (QStringList{QString("0001|0000000001|") + c.after, "0001|0000000002|1",
                               "0002|0000000001|1"}))
            << "head count before: " << c.before;
        m.RollbackTrans();
    }
}

// --- undo by positions ------------------------------------------------------------------------

TEST_F(Catalogue, UndoingPositionSharesRemovesOneItemsOrWithTAllShares)
{
    addPositionShares();
    TrdmDividirConta& m = module();
    const QStringList items = keys("ITCOMANDAVEN");
    const QStringList components = componentKeys("ITCOMANDAEST");
    struct Case
    {
        const char* item;
        QStringList removed;
    };
    // A, B and the look-alike shares Q1 (another comanda) and Q2 (another branch) stay.
    const Case cases[] = {
        {"000001", {keyOf(P1), keyOf(P2)}},
        {"T", {keyOf(P1), keyOf(P2), keyOf(P3)}},
        {"000009", {}},
    };
    for (const Case& c : cases) {
        m.StartTrans();
        // The shares' components go first, then the share rows whose NRPRODORIG matches. 'T' takes
        // every share of the comanda.
        for (Statement* statement : {&m.acmDelItComandaEstDiv, &m.acmDelItensDivididos}) {
            run(*statement, {{"CDFILIAL", B1},
                             {"NRVENDAREST", S1},
                             {"NRCOMANDA", C101},
                             {"NRPRODORIG", c.item}});
        }
        EXPECT_EQ(keys("ITCOMANDAVEN"), without(items, c.removed)) << c.item;
        QStringList removedComponents;
        // Each share carries one component of product 0000000003.
        for (const QString& key : c.removed)
            removedComponents << key + " 0000000003";
        EXPECT_EQ(componentKeys("ITCOMANDAEST"), without(components, removedComponents)) << c.item;
        m.RollbackTrans();
    }
}

TEST_F(Catalogue, RestoringSavedRowsBringsBackOneItemOrWithTTheWholeComanda)
{
    // A, B, C and D are saved and removed, leaving E live.
    for (const Item& item : {A, B, C, D})
        saveAndRemove(item);
    TrdmDividirConta& m = module();
    const QStringList items = keys("ITCOMANDAVEN");
    const QStringList components = componentKeys("ITCOMANDAEST");
    // The saved row and component keys before any restore, to compare each case against.
    const QStringList saved = keys("ITCMDVENORIG");
    const QStringList savedComponents = componentKeys("ITCMDESTORIG");
    struct Case
    {
        const char* item;
        QList<Item> restored;
        bool withComponents; // of the two, only A has components
    };
    // 'T' restores every saved row of comanda 101 in sale 1, A and B. It does not restore C from
    // comanda 201 or D from branch 0002.
    const Case cases[] = {{"000001", {A}, true}, {"000002", {B}, false}, {"T", {A, B}, true}};
    for (const Case& c : cases) {
        m.StartTrans();
        // Restore the rows, restore the components, then drop the saved rows that were restored.
        for (Statement* statement :
             {&m.acmInsItensOriginais, &m.acmInsItComandaEstOri, &m.acmDelItensOriginais}) {
            run(*statement, {{"CDFILIAL", B1},
                             {"NRVENDAREST", S1},
                             {"NRCOMANDA", C101},
                             {"NRPRODCOMVEN", c.item}});
        }
        QStringList expectedItems = items;
        QStringList expectedComponents = components;
        QStringList removedSaved;
        for (const Item& item : c.restored) {
            expectedItems << keyOf(item);
            removedSaved << keyOf(item);
        }
        if (c.withComponents)
            expectedComponents << keyOf(A) + " 0000000001" << keyOf(A) + " 0000000003";
        expectedItems.sort();
        expectedComponents.sort();
        EXPECT_EQ(keys("ITCOMANDAVEN"), expectedItems) << c.item;
        EXPECT_EQ(componentKeys("ITCOMANDAEST"), expectedComponents) << c.item;
        // The saved copies of the restored rows are gone; those of C and D remain.
        EXPECT_EQ(keys("ITCMDVENORIG"), without(saved, removedSaved)) << c.item;
        // The saved components are removed by another statement; these stay.
        EXPECT_EQ(componentKeys("ITCMDESTORIG"), savedComponents) << c.item;
        m.RollbackTrans();
    }

    // Restored rows equal the saved ones and carry no share marks.
    m.StartTrans();
    const QStringList savedA = savedColumnsOf("ITCMDVENORIG", A);
    const QStringList savedAComponents = componentsOf("ITCMDESTORIG", A);
    // This time the saved rows are restored without being deleted, so they can be compared with
    // the restored ones.
    for (Statement* statement : {&m.acmInsItensOriginais, &m.acmInsItComandaEstOri}) {
        run(*statement,
            {{"CDFILIAL", B1}, {"NRVENDAREST", S1}, {"NRCOMANDA", C101}, {"NRPRODCOMVEN", "T"}});
    }
    EXPECT_EQ(savedColumnsOf("ITCOMANDAVEN", A), savedA);
    EXPECT_EQ(componentsOf("ITCOMANDAEST", A), savedAComponents);
    // Both restored rows, A and B, are unsplit and have no origin.
    EXPECT_EQ(rows("SELECT IDDIVIDECONTA, NRPRODORIG, NRCOMANDAORI, NRPRODCOMORI, DSCOMANDAORI "
                   "FROM ITCOMANDAVEN WHERE CDFILIAL = '0001' AND NRVENDAREST = '0000000001'"),
              (QStringList{"N|<null>|<null>|<null>|<null>", "N|<null>|<null>|<null>|<null>"}));
    m.RollbackTrans();
}

// --- writing shares into other comandas -------------------------------------------------------

TEST_F(Catalogue, ShareIntoAnotherComandaTakesTheTargetKeyAndRecordsItsOrigin)
{
    TrdmDividirConta& m = module();
    const QStringList items = keys("ITCOMANDAVEN");
    const QStringList components = componentKeys("ITCOMANDAEST");
    Item target = C;
    target.number = "000005";
    m.StartTrans();
    // The second origin does not exist: nothing to copy, and no error.
    const std::pair<QString, QString> origins[] = {{A.number, "000005"}, {"000099", "000006"}};
    for (const auto& [origin, number] : origins) {
        // Copies the row at the _OLD key into the target comanda of another sale under the given
        // number. The copy takes the amounts and entry time given here.
        EXPECT_NO_THROW(run(m.acmInsItComandaVenCmd,
                            {{"CDFILIAL", B1},
                             {"NRVENDAREST", S2},
                             {"NRCOMANDA", C201},
                             {"NRPRODCOMVEN", number},
                             {"QTPRODCOMVEN", 0.5},
                             {"VRDESCCOMVEN", 0.03},
                             {"DTHRINCOMVEN", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))},
                             {"VRACRCOMVEN", 0.01},
                             {"NRSEQPRODCUP", "0000000077"},
                             {"DSCOMANDAORI", "0000000012"},
                             {"NRCOMANDA_OLD", C101},
                             {"NRPRODCOMVEN_OLD", origin},
                             {"CDFILIAL_OLD", B1},
                             {"NRVENDAREST_OLD", S1}}));
        // Divides the origin's components by three into the target's component rows.
        run(m.acmInsItComandaEstCmd, {{"CDFILIAL", B1},
                                      {"NRVENDAREST", S2},
                                      {"NRCOMANDA", C201},
                                      {"NRPRODCOMVEN", number},
                                      {"NRPOSICAO", 3},
                                      {"CDFILIAL_OLD", B1},
                                      {"NRVENDAREST_OLD", S1},
                                      {"NRCOMANDA_OLD", C101},
                                      {"NRPRODCOMVEN_OLD", origin}});
    }
    // One share from A alone: neither the missing origin nor A's twins D (another branch) and
    // E (comanda 101 of sale 2) add rows.
    EXPECT_EQ(keys("ITCOMANDAVEN"), sortedLines(items + QStringList{keyOf(target)}));
    // The share records its origin comanda, item and label, and NRPRODORIG stays null. With no
    // position parameter, it shows 01, A's position.
    EXPECT_EQ(rows("SELECT QTPRODCOMVEN, VRDESCCOMVEN, NRLUGARMESA, VRACRCOMVEN, NRSEQPRODCUP, "
                   "IDDIVIDECONTA, NRPRODORIG, NRCOMANDAORI, NRPRODCOMORI, DSCOMANDAORI "
                   "FROM ITCOMANDAVEN" +
                   whereKey(target)),
              QStringList{"0.5|0.03|01|0.01|0000000077|S|<null>|0000000101|000001|0000000012"});
    EXPECT_EQ(entryTime(target), QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(rows("SELECT " + CopiedColumns + " FROM ITCOMANDAVEN" + whereKey(target)),
              rows("SELECT " + CopiedColumns + " FROM ITCOMANDAVEN" + whereKey(A)));
    EXPECT_EQ(
        rows("SELECT " + ComponentColumns + " FROM ITCOMANDAEST" + whereKey(target) +
             " ORDER BY CDPRODUTO"),
        (QStringList{"0001|0000000002|0000000201|000005|0000000001|0.666|0.5|0.01|Farofa|obs",
                     "0001|0000000002|0000000201|000005|0000000003|0.333|0.5|0.03|Arroz|obs"}));
    // Only A's two components were added.
    EXPECT_EQ(componentKeys("ITCOMANDAEST").size(), components.size() + 2);
    m.RollbackTrans();
}

// --- checking and undoing a split into comandas -----------------------------------------------

TEST_F(Catalogue, MovedShareChecksFindTheOriginByBranchAndComandaNumber)
{
    // Adds M1 to N2, each with one component.
    addMovedShares();
    TrdmDividirConta& m = module();
    struct Case
    {
        const char* item;
        Sums sums;
    };
    // M1 and M2 lie in different sales; N1 (another branch) and N2 (from comanda 201) never
    // count.
    const Case cases[] = {
        {"000001", {0.75, 0.03, 0.02}},
        {"T", {1.75, 0.04, 0.03}},
        {"000009", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // For 000001, M1's 0.5 and M2's 0.25 make 0.75, and the null amounts are skipped, giving
        // 0.03 and 0.02. 'T' adds M3's quantity 1, giving 1.75.
        run(m.adqValidaTotalCMD,
            {{"P_CDFILIAL", B1}, {"P_NRCOMANDAORI", C101}, {"P_NRPRODCOMORI", c.item}});
        expectSums(m.adqValidaTotalCMD, c.sums, c.item);
    }

    run(m.adqValidaTotalItemCMD,
        {{"P_CDFILIAL", B1}, {"P_NRCOMANDAORI", C101}, {"P_NRPRODCOMORI", "000001"}});
    QStringList lines;
    // Lines carry sale and comanda, since M1 and M2 share the number 000010.
    for (Statement& q = m.adqValidaTotalItemCMD; !q.eof(); q.next()) {
        lines << q.fieldAsString("NRVENDAREST") + "|" + q.fieldAsString("NRCOMANDA") + "|" +
                     q.fieldAsString("NRPRODCOMVEN") + "|" +
                     QString::number(q.fieldAsFloat("VRTOTAL"), 'f', 6);
    }
    lines.sort();
    // M1: 0.5 x 3.99 cut to 1.99, less 0.03; M2: 0.25 x 4 = 1.00, plus 0.02.
    EXPECT_EQ(lines, (QStringList{"0000000001|0000000101|000010|1.020000",
                                  "0000000002|0000000201|000010|1.960000"}));
}

TEST_F(Catalogue, UndoingMovedSharesRemovesThemInWhateverComandaTheyLie)
{
    addMovedShares();
    TrdmDividirConta& m = module();
    const QStringList items = keys("ITCOMANDAVEN");
    const QStringList components = componentKeys("ITCOMANDAEST");
    struct Case
    {
        const char* item;
        QStringList removed;
    };
    const Case cases[] = {
        {"000001", {keyOf(M1), keyOf(M2)}},
        {"T", {keyOf(M1), keyOf(M2), keyOf(M3)}},
        {"000009", {}},
    };
    for (const Case& c : cases) {
        m.StartTrans();
        // Components go first, then the share rows. Both are matched by branch, origin comanda and
        // origin item in any sale, so M1 in sale 2 and M2 in sale 1 both go.
        for (Statement* statement : {&m.acmDelItCmdEstCMD, &m.acmDelItCmdVenCMD}) {
            run(*statement, {{"CDFILIAL", B1}, {"NRCOMANDAORI", C101}, {"NRPRODCOMORI", c.item}});
        }
        EXPECT_EQ(keys("ITCOMANDAVEN"), without(items, c.removed)) << c.item;
        QStringList removedComponents;
        for (const QString& key : c.removed)
            removedComponents << key + " 0000000003";
        EXPECT_EQ(componentKeys("ITCOMANDAEST"), without(components, removedComponents)) << c.item;
        m.RollbackTrans();
    }
}

} // namespace
} // namespace dc::test
