/*
 * Checks how SQL Server text is turned into SQLite and PostgreSQL text, how PostgreSQL's
 * lower-cased column names get their written spelling back, and that the SQLite functions the
 * rewritten texts call behave as SQL Server's do. The rewrite cases are pure text comparisons. The
 * function cases open a connection from the temporary-database fixture and read one value per
 * expression. The statement test joins both halves: a Statement keeps its SQL Server text, gives
 * the SQLite text when asked, and runs it on SQLite with parameters bound.
 */
#include "platform/db/SqlDialect.h"

#include "db/SaleSchema.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "tests/support/TemporaryDatabase.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

TEST(SqlDialect, SqliteRewriteTouchesOnlyTheFunctionsOutsideLiterals)
{
    // Each pair is an input and its expected output. Only ISNULL calls and CONVERT(VARCHAR…) calls
    // change. ISNULL becomes IFNULL with each letter keeping its case, so IsNull becomes IfNull.
    // CONVERT(VARCHAR, x) becomes SUBSTR(CAST(x AS TEXT), 1, n), where n is 30 when no length is
    // given and 10 for VARCHAR(10). Spaces and line breaks inside the call are allowed, and a ')'
    // inside a quoted argument does not close it. Text in literals and comments, longer words,
    // qualified names, other target types, a CONVERT without its comma, and placeholders all pass
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT SUM(ISNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN FROM T",
         "SELECT SUM(IFNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN FROM T"},
        {"CONVERT(VARCHAR, I.TXPRODCOMVEN) AS TXPRODCOMVEN",
         "SUBSTR(CAST(I.TXPRODCOMVEN AS TEXT), 1, 30) AS TXPRODCOMVEN"},
        {"convert ( varchar ,\n   I.TXPRODCOMVEN\t)",
         "SUBSTR(CAST(I.TXPRODCOMVEN AS TEXT), 1, 30)"},
        {"CONVERT(VARCHAR(10), ISNULL(A, ')'))", "SUBSTR(CAST(IFNULL(A, ')') AS TEXT), 1, 10)"},
        {"WHERE isnull (A, 0) > IsNull(B,0)", "WHERE ifnull (A, 0) > IfNull(B,0)"},
        {"SELECT 'ISNULL(A,0)' AS X, 'CONVERT(VARCHAR, X)' AS Y",
         "SELECT 'ISNULL(A,0)' AS X, 'CONVERT(VARCHAR, X)' AS Y"},
        {"SELECT 'it''s ISNULL(' AS X, ISNULL(A,0)", "SELECT 'it''s ISNULL(' AS X, IFNULL(A,0)"},
        {"-- ISNULL(A) is SQL Server's\nSELECT 1 /* CONVERT(VARCHAR, A) */",
         "-- ISNULL(A) is SQL Server's\nSELECT 1 /* CONVERT(VARCHAR, A) */"},
        {"SELECT MYISNULL(A), T.ISNULL, ISNULL_FLAG FROM T",
         "SELECT MYISNULL(A), T.ISNULL, ISNULL_FLAG FROM T"},
        {"SELECT CONVERT(INT, A), CONVERT(VARCHAR A)",
         "SELECT CONVERT(INT, A), CONVERT(VARCHAR A)"},
        {"WHERE A = ? AND B = :B", "WHERE A = ? AND B = :B"},
    };
    for (const auto& [input, expected] : cases) {
        // Puts the input text on any failure message, so the failing pair can be found among the
        // eleven.
        SCOPED_TRACE(input);
        EXPECT_EQ(rewriteForDialect(QString::fromUtf8(input), SqlDialect::Sqlite),
                  QString::fromUtf8(expected));
    }
}

TEST(SqlDialect, SqlServerTextRunsVerbatimAndPostgresRewritesOnlyConvert)
{
    // One text holds every function the SQLite rewrite touches or relies on, plus a quoted literal
    // that looks like a call.
    const QString text =
        QStringLiteral("SELECT ISNULL(A,0), CONVERT(VARCHAR, ISNULL(B, 'x')), CHARINDEX(C, :L),"
                       " ROUND(D, 2, 1), 'CONVERT(VARCHAR, E)' FROM T");
    // SQL Server text comes back unchanged.
    EXPECT_EQ(rewriteForDialect(text, SqlDialect::MsSql), text);
    // A type cannot be a function's argument; the rest are functions of the database.
    EXPECT_EQ(rewriteForDialect(text, SqlDialect::Postgres),
              QStringLiteral("SELECT ISNULL(A,0), SUBSTR(CAST(ISNULL(B, 'x') AS TEXT), 1, 30), "
                             "CHARINDEX(C, :L), ROUND(D, 2, 1), 'CONVERT(VARCHAR, E)' FROM T"));
}

TEST(SqlDialect, PostgresColumnNamesTakeTheirSpellingFromTheText)
{
    const QString text = QStringLiteral(
        "SELECT NRPRODCOMVEN, ROUND(A, 2) AS VrTotal, I.CDVENDEDOR AS CDVENDEDORITEM, 'x' AS IDX,"
        " COUNT(*) FROM ITCOMANDAVEN I");
    // PostgreSQL reports unquoted names in lower case. Each one is mapped back to a whole-word
    // spelling found in the text, so VrTotal keeps its mixed case and the count column becomes
    // COUNT.
    EXPECT_EQ(
        columnNamesAsWritten({"nrprodcomven", "vrtotal", "cdvendedoritem", "idx", "count"}, text),
        (QStringList{"NRPRODCOMVEN", "VrTotal", "CDVENDEDORITEM", "IDX", "COUNT"}));
    // A name inside a longer word is not its spelling.
    EXPECT_EQ(columnNamesAsWritten({"qt"}, QStringLiteral("SELECT XQT, QTX, qT FROM T")),
              QStringList{"qT"});
}

// Runs single expressions on a fresh SQLite connection, so the functions are checked with no table
// or rewrite involved.
class SqliteFunctions : public test::TemporaryDatabaseTest
{
protected:
    void SetUp() override
    {
        TemporaryDatabaseTest::SetUp();
        m_connection = openConnection();
    }
    // Prefixes SELECT and returns the first column of the row the fixture helper reads.
    QVariant eval(const char* expression)
    {
        return scalar(*m_connection, QStringLiteral("SELECT ") + QString::fromUtf8(expression));
    }
    std::unique_ptr<Connection> m_connection;
};

TEST_F(SqliteFunctions, RoundWithThirdArgumentTruncatesTheDecimalValue)
{
    // A nonzero third argument truncates, a zero one rounds half away from zero, and both work on
    // the decimal value rather than the binary double. As a double, 1.15 is slightly below 1.15,
    // yet truncating at two places still gives 1.15. Likewise 2.675, stored slightly below, still
    // rounds to 2.68. -1.239 truncates to -1.23 and -2.5 rounds to -3. A text argument is read as
    // a number, and the two- and one-argument forms still work.
    const std::pair<const char*, double> cases[] = {
        {"ROUND(0.3*10.00,2,1)", 3.0}, {"ROUND(1.15,2,1)", 1.15},    {"ROUND(0.5*3.25,2,2)", 1.62},
        {"ROUND(1.0/3,3,1)", 0.333},   {"ROUND(-1.239,2,1)", -1.23}, {"ROUND(0.5*3.25,2,0)", 1.63},
        {"ROUND(2.675,2,0)", 2.68},    {"ROUND(-2.5,0,0)", -3.0},    {"ROUND('1.15',2,1)", 1.15},
        {"ROUND(7,2,1)", 7.0},         {"ROUND(1.234,2)", 1.23},     {"ROUND(2.5)", 3.0},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        // Compared exactly, so each result must be the double nearest the decimal written.
        EXPECT_EQ(eval(expression).toDouble(), expected);
    }
    // A null in any of the three arguments makes the result null.
    for (const char* expression : {"ROUND(NULL,2,1)", "ROUND(1.5,NULL,1)", "ROUND(1.5,2,NULL)"}) {
        SCOPED_TRACE(expression);
        EXPECT_TRUE(eval(expression).isNull());
    }
}

TEST_F(SqliteFunctions, CharIndexFindsTextByCharacterPosition)
{
    // Positions are 1-based and counted in characters. 'o' in 'açúcar ou doce' is the 8th
    // character, though the two accented letters take two bytes each in UTF-8. A missing text and
    // an empty search both give 0. A number is searched as its text, so 12 is found at 3 in
    // '0012'. The optional start counts from 1: from 3 the next '0' is at 6, while -5 searches
    // from the beginning.
    const std::pair<const char*, qlonglong> cases[] = {
        {"CHARINDEX('12','0012,0013')", 3},  {"CHARINDEX('0013','0012,0013')", 6},
        {"CHARINDEX('99','0012,0013')", 0},  {"CHARINDEX('','abc')", 0},
        {"CHARINDEX(12,'0012')", 3},         {"CHARINDEX('o','açúcar ou doce')", 8},
        {"CHARINDEX('0','0012,0013',3)", 6}, {"CHARINDEX('0','0012,0013',-5)", 1},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(eval(expression).toLongLong(), expected);
    }
    // A null text or a null search gives null, not 0.
    for (const char* expression : {"CHARINDEX(NULL,'a')", "CHARINDEX('a',NULL)"}) {
        SCOPED_TRACE(expression);
        EXPECT_TRUE(eval(expression).isNull());
    }
}

TEST_F(SqliteFunctions, RewrittenStatementTextsRunOnSqlite)
{
    m_connection->execDirect(QStringLiteral(
        "CREATE TABLE ITCOMVEN (NRCOMVEN TEXT, TXPRODCOMVEN TEXT, QTPRODCOMVEN REAL, "
        "VRDESCCOMVEN REAL)"));
    // Two rows for 0012, one of them with null text and a null discount, and one row for 0013.
    m_connection->execDirect(QStringLiteral(
        "INSERT INTO ITCOMVEN VALUES ('0012', 'Picanha na chapa com fritas e farofa (2 pessoas)', "
        "1.5, 2.25), ('0012', NULL, 2, NULL), ('0013', 'Suco', 0.3, 1)"));

    // The null discount counts as 0 through IFNULL, so the sum for 0012 is 2.25 + 0.
    Statement sum(QStringLiteral("SOMA_DESCONTO"), StatementKind::Query,
                  {QStringLiteral("SELECT SUM(ISNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN"),
                   QStringLiteral("FROM ITCOMVEN WHERE NRCOMVEN = :NRCOMVEN")},
                  {{QStringLiteral("NRCOMVEN"), ParamType::Text}});
    sum.setConnection(m_connection.get());
    sum.setParam(QStringLiteral("NRCOMVEN"), QStringLiteral("0012"));
    sum.open();
    EXPECT_EQ(sum.fieldAsFloat(QStringLiteral("VRDESCCOMVEN")), 2.25);

    // Uses every rewritten construct at once. CHARINDEX(NRCOMVEN, '0012,0013') > 0 keeps the rows
    // whose number appears in the list.
    Statement items(QStringLiteral("ITENS"), StatementKind::Query,
                    {QStringLiteral("SELECT CONVERT(VARCHAR, I.TXPRODCOMVEN) AS TXPRODCOMVEN,"),
                     QStringLiteral("       CONVERT(VARCHAR, I.QTPRODCOMVEN) AS QT,"),
                     QStringLiteral("       ROUND(I.QTPRODCOMVEN * 10.00, 2, 1) AS TOTAL"),
                     QStringLiteral("FROM ITCOMVEN I"),
                     QStringLiteral("WHERE CHARINDEX(I.NRCOMVEN, :LISTA) > 0"),
                     QStringLiteral("ORDER BY I.NRCOMVEN, I.QTPRODCOMVEN")},
                    {{QStringLiteral("LISTA"), ParamType::Text}});
    // The statement keeps its SQL Server text and rewrites only when asked for another dialect.
    EXPECT_EQ(items.textFor(SqlDialect::MsSql), items.text());
    EXPECT_TRUE(items.textFor(SqlDialect::Sqlite)
                    .contains(QLatin1String("SUBSTR(CAST(I.TXPRODCOMVEN AS TEXT), 1, 30)")));
    items.setConnection(m_connection.get());
    items.setParam(QStringLiteral("LISTA"), QStringLiteral("0012,0013"));
    items.open();
    // All three rows match the list. Ordered by number, then quantity, they come as Picanha (1.5),
    // the null-text row (2), then Suco (0.3).
    ASSERT_EQ(items.rowCount(), 3);
    // With no length given, CONVERT keeps 30 characters, which ends this name just after 'e '.
    EXPECT_EQ(items.fieldAsString(QStringLiteral("TXPRODCOMVEN")),
              QStringLiteral("Picanha na chapa com fritas e "));
    // The REAL 1.5 cast to text reads back as 1.5, and ROUND(1.5 * 10.00, 2, 1) is 15.
    EXPECT_EQ(items.fieldAsString(QStringLiteral("QT")), QStringLiteral("1.5"));
    EXPECT_EQ(items.fieldAsFloat(QStringLiteral("TOTAL")), 15.0);
    items.next();
    // The null text reads as an empty string.
    EXPECT_EQ(items.fieldAsString(QStringLiteral("TXPRODCOMVEN")), QString());
    items.next();
    EXPECT_EQ(items.fieldAsString(QStringLiteral("TXPRODCOMVEN")), QStringLiteral("Suco"));
    // Suco's quantity 0.3 times 10.00, truncated at two places, reads 3.
    EXPECT_EQ(items.fieldAsFloat(QStringLiteral("TOTAL")), 3.0);
}

// Every dialect gets a drop that does nothing when the table is missing. The SQL Server form
// checks OBJECT_ID for a user table ('U') before dropping.
TEST(SaleSchema, TablesAreDroppedInAFormEveryVersionOfTheServerTakes)
{
    // DROP TABLE IF EXISTS needs SQL Server 2016.
    EXPECT_EQ(dropTableText(SqlDialect::MsSql, QStringLiteral("COMANDAVEN")),
              QStringLiteral("IF OBJECT_ID('COMANDAVEN', 'U') IS NOT NULL DROP TABLE COMANDAVEN"));
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::Postgres})
        EXPECT_EQ(dropTableText(dialect, QStringLiteral("T")),
                  QStringLiteral("DROP TABLE IF EXISTS T"));
}

} // namespace
} // namespace dc
