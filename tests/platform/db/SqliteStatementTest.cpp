// The embedded database's statements run on SQLite directly; every case here runs the same
// text and values through Qt's own SQLite driver on the same connection and expects the same
// stored bytes, the same values read back and the same error texts.

#include "platform/db/engine/SqliteStatement.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/db/engine/DriverText.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace dc {
namespace {

class SqliteStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The SQLite provider is required, since every direct statement below needs the raw handle
        // checked next.
        m_connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                         m_dir.filePath(QStringLiteral("pdv.db")));
        m_connection.open();
        ASSERT_NE(m_connection.sqliteHandle(), nullptr);
    }

    // typeof and hex of one value bound both ways.
    std::pair<QString, QString> storedDirectly(const QVariant& value)
    {
        // Binds the same value to both placeholders. The result pairs SQLite's storage class with
        // the hex of the stored bytes, so any difference in type or encoding shows.
        SqliteStatement statement(m_connection.sqliteHandle(),
                                  QStringLiteral("SELECT typeof(?) || ' ' || hex(?)"));
        statement.bind(0, value);
        statement.bind(1, value);
        EXPECT_TRUE(statement.step());
        const QString direct = statement.row().at(0).toString();
        // Reset, so this statement is no longer in progress when the driver runs its own query on
        // the same handle.
        statement.reset();

        QSqlQuery query(m_connection.database());
        query.prepare(QStringLiteral("SELECT typeof(?) || ' ' || hex(?)"));
        query.bindValue(0, value);
        query.bindValue(1, value);
        // Both halves run the identical text, so only the binding code differs.
        EXPECT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
        return {direct, query.value(0).toString()};
    }

    QString directError(const QString& sql)
    {
        try {
            SqliteStatement statement(m_connection.sqliteHandle(), sql);
            // Steps through every row, because some errors arise only while stepping, not when
            // preparing.
            while (statement.step()) {
            }
            // Uses the same sentinel as driverError, so a text that succeeds both ways compares
            // equal.
            return QStringLiteral("no error");
        } catch (const DatabaseError& e) {
            return e.text();
        }
    }

    QString driverError(const QString& sql)
    {
        QSqlQuery query(m_connection.database());
        if (query.prepare(sql) && query.exec()) {
            while (query.next()) {
            }
            // An error can surface while fetching rows after exec succeeded, so lastError is
            // checked after the loop.
            if (!query.lastError().isValid())
                return QStringLiteral("no error");
        }
        // Formats the driver's error into the text the direct path is compared against.
        return driverErrorText(query.lastError());
    }

    QTemporaryDir m_dir;
    Connection m_connection;
};

TEST_F(SqliteStatementTest, PreparedTextIsTheDriversText)
{
    // The texts put ? inside quoted names, literals with doubled quotes, bracket and backtick
    // names, and comments. Any difference in how the two sides treat these shows as unequal text.
    // The last text has no mark at all.
    const QStringList texts{
        QStringLiteral("SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"),
        QStringLiteral("SELECT ? AS \"a?\", '?''?', [x?], `y?`, ? /* ? */ -- ?\n, ?"),
        QStringLiteral("SELECT \"?\"\"?\", [a]]?], 'it''s ?', ?"), QStringLiteral("SELECT 1")};
    for (const QString& text : texts) {
        // The driver keeps the text it prepared even when SQLite refuses it.
        QSqlQuery query(m_connection.database());
        query.prepare(text);
        // sqliteDriverText must produce exactly what the Qt driver prepared from the same text.
        EXPECT_EQ(sqliteDriverText(text), query.executedQuery());
    }
}

TEST_F(SqliteStatementTest, ValuesAreStoredAsTheDriverStoresThem)
{
    const QDate day(2024, 3, 1);
    // Covers several kinds of null: plain, null string, typed null double, and invalid date-times
    // and dates. Beside them are the empty string, non-ASCII and astral characters, a byte-order
    // mark and a lone surrogate. Numbers include negative zero and 2^53 + 1, which no double holds
    // exactly. Date-times span the year range, UTC, a fixed -10800 s offset and a named zone,
    // followed by other integer widths, a float, a QChar, bytes, an empty byte array and a null
    // UUID.
    const QVariant values[] = {
        QVariant(),
        QVariant(QString()),
        QVariant(QString(QLatin1String(""))),
        QVariant(QStringLiteral("Picanha ao ponto")),
        QVariant(QStringLiteral("Caipirinha de limão, açúcar")),
        QVariant(QString::fromUtf16(u"chope \U0001F37A")),
        QVariant(QString::fromUtf16(u"\uFEFFmarca")),
        QVariant(QString::fromUtf16(u"\uFFFEab")),
        QVariant(QString(QChar(0xD800)) + QStringLiteral("x")),
        QVariant(QStringLiteral("a\0b")),
        QVariant(1.15),
        QVariant(-0.0),
        QVariant(QMetaType::fromType<double>()),
        QVariant(QDateTime()),
        QVariant(QDateTime(day, QTime(12, 34, 56, 7))),
        QVariant(QDateTime(day, QTime(0, 0))),
        QVariant(QDateTime(QDate(1, 1, 1), QTime(23, 59, 59, 999))),
        QVariant(QDateTime(QDate(12000, 1, 1), QTime(1, 2))),
        QVariant(QDateTime(day, QTime(12, 34, 56, 789), Qt::UTC)),
        QVariant(QDateTime(day, QTime(12, 34, 56, 789), Qt::OffsetFromUTC, -10800)),
        QVariant(QDateTime(day, QTime(12, 0), QTimeZone("America/Sao_Paulo"))),
        QVariant(day),
        QVariant(QDate()),
        QVariant(QTime(1, 2, 3, 4)),
        QVariant(true),
        QVariant(42),
        QVariant(7u),
        QVariant(Q_INT64_C(9007199254740993)),
        QVariant(Q_UINT64_C(8)),
        QVariant(1.5f),
        QVariant(QChar(u'x')),
        QVariant(QByteArray("\x00\x01z", 3)),
        QVariant(QByteArray()),
        QVariant(QUuid()),
    };
    for (const QVariant& value : values) {
        const auto [direct, driver] = storedDirectly(value);
        // Names the value's type and text, since many cases print alike.
        EXPECT_EQ(direct, driver) << value.typeName() << " " << value.toString().toStdString();
    }
}

TEST_F(SqliteStatementTest, RowsReadAsTheDriverReadsThem)
{
    m_connection.execDirect(QStringLiteral("CREATE TABLE T (A TEXT, B REAL, C INTEGER, D BLOB)"));
    // Rows hold text, real, integer and blob cells. They include a row of nulls, texts cast from
    // raw bytes, an integer above 2^53, negative zero, empty text and an empty blob, a text with
    // leading zeros, and 1e300.
    m_connection.execDirect(
        QStringLiteral("INSERT INTO T VALUES ('Açaí', 1.5, 3, X'00FF'), (NULL, NULL, NULL, NULL), "
                       "(CAST(X'EFBBBF616263' AS TEXT), 2, 9007199254740993, ''), "
                       "(CAST(X'61FF62' AS TEXT), -0.0, -1, X''), ('0001', 1e300, 0, NULL)"));
    // The aliases are double-quoted with a doubled quote, bracketed, and single-quoted, so both
    // sides must unquote names alike. N is a column that is null in every row.
    const QString sql =
        QStringLiteral("SELECT A, B, C, D, A || '' AS \"x\"\"y\", 1 AS [br], 2 AS 'q''t', "
                       "NULL AS N FROM T ORDER BY rowid");

    SqliteStatement statement(m_connection.sqliteHandle(), sql);
    QList<QVariantList> direct;
    for (bool row = statement.step(); row; row = statement.step())
        direct << statement.row();
    // Names are read after the last step, while the statement is still prepared.
    const QStringList directNames = statement.columnNames();
    // Reset before the driver reads the same table on the same connection.
    statement.reset();

    QSqlQuery query(m_connection.database());
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    QList<QVariantList> driver;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        driver << row;
    }
    QStringList driverNames;
    for (int c = 0; c < query.record().count(); ++c)
        driverNames << query.record().fieldName(c);

    EXPECT_EQ(directNames, driverNames);
    ASSERT_EQ(direct.size(), driver.size());
    for (qsizetype r = 0; r < direct.size(); ++r) {
        ASSERT_EQ(direct[r].size(), driver[r].size());
        for (qsizetype c = 0; c < direct[r].size(); ++c) {
            const QVariant& a = direct[r][c];
            const QVariant& b = driver[r][c];
            // Type name and nullness are checked beside the value. A cell that matches in value
            // but differs in type or null state still fails.
            EXPECT_STREQ(a.typeName(), b.typeName()) << "row " << r << " column " << c;
            EXPECT_EQ(a.isNull(), b.isNull()) << "row " << r << " column " << c;
            EXPECT_EQ(a, b) << "row " << r << " column " << c;
        }
    }
}

TEST_F(SqliteStatementTest, ErrorsCarryTheDriversTexts)
{
    // K's primary key and CHECK give the failing texts a unique and a check violation to hit. 'a'
    // is inserted first so the duplicate fails.
    m_connection.execDirect(QStringLiteral("CREATE TABLE K (N TEXT PRIMARY KEY CHECK (N <> 'x'))"));
    m_connection.execDirect(QStringLiteral("INSERT INTO K VALUES ('a')"));
    // Failures at different stages: a syntax error, an unknown column, and two statements in one
    // text. Then come both constraints, a JSON error raised at run time, and ROUND called with
    // four arguments.
    const QStringList failing{
        QStringLiteral("SELECT 1, FROM K"),           QStringLiteral("SELECT NOPE FROM K"),
        QStringLiteral("SELECT 1; SELECT 2"),         QStringLiteral("INSERT INTO K VALUES ('a')"),
        QStringLiteral("INSERT INTO K VALUES ('x')"), QStringLiteral("SELECT json('{')"),
        QStringLiteral("SELECT ROUND(1.5, 1, 1, 1)"),
    };
    for (const QString& sql : failing) {
        const QString driver = driverError(sql);
        // Each case must really fail on the driver, or the equality below would pass with both
        // sides reporting no error.
        EXPECT_NE(driver, QStringLiteral("no error")) << sql.toStdString();
        EXPECT_EQ(directError(sql), driver) << sql.toStdString();
    }

    // A text holding a placeholder of its own beside the named ones is refused as the driver
    // refuses it, before anything runs.
    Statement statement(QStringLiteral("MISTO"), StatementKind::Command,
                        {QStringLiteral("INSERT INTO K VALUES (:N || ?)")},
                        {{QStringLiteral("N"), ParamType::Text}});
    // Only N gets a value; the bare ? mark stays unfilled.
    statement.setConnection(&m_connection);
    statement.setParam(QStringLiteral("N"), QStringLiteral("b"));
    try {
        statement.execute();
        // Reaching here means execute ran despite the unfilled mark.
        FAIL() << "ran with an unbound placeholder";
    } catch (const DatabaseError& e) {
        QSqlQuery query(m_connection.database());
        // The driver gets '? || ?' with only the first value bound, and its error text must match
        // the one the statement raised.
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO K VALUES (? || ?)")));
        query.bindValue(0, QStringLiteral("b"));
        EXPECT_FALSE(query.exec());
        EXPECT_EQ(e.text(), driverErrorText(query.lastError()));
    }
}

// Statements prepared on the handle are finalized before the connection closes, so the file
// really closes and a reopened connection prepares them again.
TEST_F(SqliteStatementTest, ReopeningPreparesAgain)
{
    // Counts schema objects, so the result shows whether the statement sees the schema of the file
    // it runs on.
    Statement statement(QStringLiteral("CONTA"), StatementKind::Query,
                        {QStringLiteral("SELECT COUNT(*) AS N FROM sqlite_master")}, {});
    statement.setConnection(&m_connection);
    statement.open();
    EXPECT_EQ(statement.fieldAsFloat(QStringLiteral("N")), 0.0);
    // Closing drops the handle, and opening the query while closed throws.
    m_connection.close();
    EXPECT_EQ(m_connection.sqliteHandle(), nullptr);
    EXPECT_THROW(statement.open(), DatabaseError);
    m_connection.open();
    // The table is created after reopening, so a count of 1 proves the statement was prepared
    // again on the new handle.
    m_connection.execDirect(QStringLiteral("CREATE TABLE Z (A TEXT)"));
    statement.open();
    EXPECT_EQ(statement.fieldAsFloat(QStringLiteral("N")), 1.0);
}

// A statement keeps its column names from run to run, and reads them again when a schema
// change makes SQLite prepare it anew.
TEST_F(SqliteStatementTest, ColumnNamesFollowASchemaChange)
{
    m_connection.execDirect(QStringLiteral("CREATE TABLE W (A TEXT)"));
    m_connection.execDirect(QStringLiteral("INSERT INTO W VALUES ('x')"));
    SqliteStatement statement(m_connection.sqliteHandle(), QStringLiteral("SELECT * FROM W"));
    // Each run steps once, reads the names while a row is current, and resets so the next run
    // starts over.
    const auto namesOfARun = [&statement] {
        EXPECT_TRUE(statement.step());
        const QStringList names = statement.columnNames();
        statement.reset();
        return names;
    };
    EXPECT_EQ(namesOfARun(), QStringList{QStringLiteral("A")});
    // A second run on the unchanged table gives the same names.
    EXPECT_EQ(namesOfARun(), QStringList{QStringLiteral("A")});
    // Renaming A and adding C makes SQLite prepare SELECT * anew, and its columns become B and C.
    m_connection.execDirect(QStringLiteral("ALTER TABLE W RENAME COLUMN A TO B"));
    m_connection.execDirect(QStringLiteral("ALTER TABLE W ADD COLUMN C TEXT"));
    EXPECT_EQ(namesOfARun(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

} // namespace
} // namespace dc
