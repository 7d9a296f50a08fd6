/*
 * Tests how the host library finds its settings, connects and picks server-specific SQL.
 * connectionKeyForProgram turns the executable's path into a connection key. _GetStringConexPim
 * turns that key into a connection string: first from an environment variable, then from a
 * connection file in the program's folder, and last from an embedded SQLite database beside the
 * program. TryConnect and SetADODBSession open and prepare a Connection. TADOSqlStorage replaces a
 * Statement's text with its Oracle or SQL Server variant, chosen from the provider in the
 * connection string.
 */
#include "platform/hostlib/ConnectionConfig.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/ProgramInfo.h"
#include "platform/hostlib/SqlStorage.h"
#include "tests/support/TemporaryDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace dc {
namespace {

// The key depends only on the last path segment, compared without case and split on either slash.
// So "D:/Misto\sub/Wem.Exe" gives "212", while a folder named KLT.EXE, a prefixed name, an extra
// extension, a missing extension or an empty path give the empty key.
TEST(ConnectionKeyForProgram, OnlyTheProgramsKltAndWemUseKey212)
{
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"C:\\PDV\\KLT.EXE", "212"},
        {"/opt/pdv/bin/WEM.EXE", "212"},
        {"klt.exe", "212"},
        {"D:/Misto\\sub/Wem.Exe", "212"},
        {"C:\\KLT.EXE\\POS.EXE", ""},
        {"C:\\PDV\\XKLT.EXE", ""},
        {"C:\\PDV\\KLT.EXE.BAK", ""},
        {"C:\\PDV\\KLT", ""},
        {"/opt/pdv/dividirconta", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectionKeyForProgram(QString::fromUtf8(c.path)), QString::fromUtf8(c.key))
            << c.path;
    }
}

// A Scoped replacement swaps the path provider only for its own lifetime, and programFolder is
// derived from the replaced path: "/opt/pdv/KLT.EXE" gives "/opt/pdv".
TEST(ProgramInfo, ProviderCanBeReplacedAndRestored)
{
    {
        const ProgramPathHook::Scoped klt(programPathHook,
                                          [] { return QStringLiteral("/opt/pdv/KLT.EXE"); });
        EXPECT_EQ(programFilePath(), QStringLiteral("/opt/pdv/KLT.EXE"));
        EXPECT_EQ(programFolder(), QStringLiteral("/opt/pdv"));
    }
    // Once the scope ends, the real executable's path is back, and that file exists on disk.
    EXPECT_EQ(programFilePath(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(fileExists(programFilePath()));
}

// fileExists is true only for an existing regular file, so a folder, a missing name and an empty
// string all give false.
TEST(ProgramInfo, FileExistsIsFalseForFoldersAndMissingFiles)
{
    QTemporaryDir folder;
    EXPECT_FALSE(fileExists(folder.path()));
    EXPECT_FALSE(fileExists(folder.filePath("missing.txt")));
    EXPECT_FALSE(fileExists(QString()));
}

// Pretends the program runs from a temporary folder, with no connection variables set.
class ConnectionStringSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Both variables are cleared first so the machine's own environment cannot win over the
        // file or the embedded database.
        for (const char* name : {"DIVIDIRCONTA_CONEXAO", "DIVIDIRCONTA_CONEXAO_212"})
            qunsetenv(name);
        // Points the program path into the temporary folder, which is where the connection file
        // and dividirconta.db are looked up.
        m_program.emplace(programPathHook, [this] { return m_folder.filePath("KLT.EXE"); });
    }
    void TearDown() override
    {
        // Clears again what a test set with qputenv, so later tests start without it.
        for (const char* name : {"DIVIDIRCONTA_CONEXAO", "DIVIDIRCONTA_CONEXAO_212"})
            qunsetenv(name);
        // Restores the real program path before the temporary folder goes away.
        m_program.reset();
    }
    void writeConnectionFile(const QByteArray& content)
    {
        // The connection file must sit in the same folder as the pretended KLT.EXE.
        QFile file(m_folder.filePath(ConnectionFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The fallback string every lookup ends on when neither the environment nor the file gives a
    // value.
    QString embedded() const
    {
        return QStringLiteral("Provider=SQLite;Data Source=") +
               m_folder.filePath("dividirconta.db");
    }

    QTemporaryDir m_folder;
    std::optional<ProgramPathHook::Scoped> m_program;
};

TEST_F(ConnectionStringSource, WithoutSettingsUsesTheDatabaseBesideTheProgram)
{
    // With no settings at all, both the 212 key and the empty key resolve to the same embedded
    // database.
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("212")), embedded());
    EXPECT_EQ(_GetStringConexPim(QString()), embedded());
}

TEST_F(ConnectionStringSource, FileLinesArePickedByCode)
{
    // Lines starting with '#' and blank lines are skipped, and spaces around '=' are trimmed.
    // DEFAULT serves the empty key, and the first "212=" line wins over the second.
    writeConnectionFile("# 212=Provider=SQLOLEDB.1;Data Source=comentado\r\n"
                        "\r\n"
                        "DEFAULT = Provider=SQLite;Data Source=/var/pdv/padrao.db\r\n"
                        "212=Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=pdv\r\n"
                        "212=Provider=SQLOLEDB.1;Data Source=segunda\r\n");
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("212")),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=pdv"));
    EXPECT_EQ(_GetStringConexPim(QString()),
              QStringLiteral("Provider=SQLite;Data Source=/var/pdv/padrao.db"));
    // A key with no line of its own falls to the embedded database, not to the DEFAULT line.
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("999")), embedded());
}

TEST_F(ConnectionStringSource, EnvironmentComesBeforeTheFile)
{
    // The lowercase "default" is found too, so file keys are compared without case.
    writeConnectionFile("212=Provider=SQLOLEDB.1;Data Source=arquivo\n"
                        "default=Provider=SQLOLEDB.1;Data Source=arquivo-padrao\n");
    // The 212 key reads DIVIDIRCONTA_CONEXAO_212, and the empty key reads DIVIDIRCONTA_CONEXAO.
    qputenv("DIVIDIRCONTA_CONEXAO_212", "Provider=SQLOLEDB.1;Data Source=ambiente");
    qputenv("DIVIDIRCONTA_CONEXAO", "");
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("212")),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=ambiente"));
    EXPECT_EQ(_GetStringConexPim(QString()),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=arquivo-padrao"))
        << "an empty variable counts as unset";
    qputenv("DIVIDIRCONTA_CONEXAO", "Provider=SQLite;Data Source=/tmp/x.db");
    EXPECT_EQ(_GetStringConexPim(QString()),
              QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db"));
}

TEST_F(ConnectionStringSource, EmptyFileValueFallsThroughToTheEmbeddedDatabase)
{
    // "212=" has a key but no value, so the lookup goes on to the embedded database.
    writeConnectionFile("212=\n");
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("212")), embedded());
}

TEST(TryConnect, OpensSqliteAndAppliesTheSessionSettings)
{
    QTemporaryDir folder;
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                   folder.filePath("pdv.db"));
    // TryConnect opens the connection from its string. SQLite creates pdv.db in the existing
    // folder.
    TryConnect(connection);
    EXPECT_TRUE(connection.isOpen());
    EXPECT_NO_THROW(SetADODBSession(connection));
    // Calling it again on a connection that is already open does not throw.
    EXPECT_NO_THROW(TryConnect(connection)) << "an open connection stays as it is";
}

TEST(TryConnect, PropagatesTheDatabaseError)
{
    QTemporaryDir folder;
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                   folder.filePath("no/such/folder/pdv.db"));
    // SQLite cannot create a file inside missing folders, so the DatabaseError reaches the caller
    // and the connection stays closed.
    EXPECT_THROW(TryConnect(connection), DatabaseError);
    EXPECT_FALSE(connection.isOpen());
}

TEST(TADOSqlStorage, TheProviderPicksTheServerText)
{
    // Each field holds lines of text. applyTo copies the Oracle or the SQL Server lines, and the
    // insert command lines when its third argument is true.
    TADOSqlStorage storage;
    storage.SQLORACLE = {QStringLiteral("SELECT 'ora' FROM DUAL")};
    storage.SQLMSSQL = {QStringLiteral("SELECT 'mssql'")};
    storage.InsertCmdORA = {QStringLiteral("INSERT ora")};
    storage.InsertCmdMSSQL = {QStringLiteral("INSERT mssql")};

    struct Case
    {
        const char* provider;
        bool insertCommand;
        const char* expected;
    };
    // Provider names are matched without case. "msdaora.1" counts as Oracle, while SQLite and any
    // other provider get the SQL Server text.
    const Case cases[] = {
        {"OraOLEDB.Oracle", false, "SELECT 'ora' FROM DUAL"},
        {"MSDAORA", true, "INSERT ora"},
        {"msdaora.1", false, "SELECT 'ora' FROM DUAL"},
        {"SQLOLEDB.1", false, "SELECT 'mssql'"},
        {"SQLite", false, "SELECT 'mssql'"},
        {"MSOLEDBSQL", true, "INSERT mssql"},
    };
    for (const Case& c : cases) {
        Connection connection;
        connection.setConnectionString(
            QStringLiteral("Provider=%1;Data Source=x").arg(QString::fromUtf8(c.provider)));
        // The statement starts as "original" so a replacement that did not happen would show.
        Statement query(QStringLiteral("q"), StatementKind::Query, {QStringLiteral("original")},
                        {});
        storage.applyTo(query, connection, c.insertCommand);
        EXPECT_EQ(query.text(), QString::fromUtf8(c.expected)) << c.provider;
    }
}

TEST(TADOSqlStorage, AnEmptyTextLeavesTheStatementAlone)
{
    TADOSqlStorage storage;
    storage.SQLORACLE = {QStringLiteral("SELECT 1 FROM DUAL")};
    // A text made only of a blank line and an empty line counts as no text.
    storage.SQLMSSQL = {QStringLiteral(" "), QString()};
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=x"));
    Statement query(QStringLiteral("q"), StatementKind::Query, {QStringLiteral("original")}, {});
    storage.applyTo(query, connection);
    EXPECT_EQ(query.text(), QStringLiteral("original"));
    // InsertCmdMSSQL was never filled, so asking for the insert command also keeps "original".
    storage.applyTo(query, connection, true);
    EXPECT_EQ(query.text(), QStringLiteral("original"));
}

// The statement the storage fills runs on SQLite through the dialect rewrite.
TEST(TADOSqlStorage, TheSqlServerTextRunsOnSqlite)
{
    test::TemporaryDatabase database;
    TADOSqlStorage storage;
    // The Oracle text is filled too, which shows it is not the one chosen for SQLite.
    storage.SQLORACLE = {QStringLiteral("SELECT NVL(NULL, 'ora') AS V FROM DUAL")};
    storage.SQLMSSQL = {QStringLiteral("SELECT ISNULL(NULL, 'mssql') AS V")};
    Statement query(QStringLiteral("q"), StatementKind::Query, {QStringLiteral("SELECT 0")}, {});
    query.setConnection(database.connection.get());
    storage.applyTo(query, *database.connection);
    query.open();
    // V comes out as "mssql" only if ISNULL was rewritten into something SQLite can run.
    EXPECT_EQ(query.fieldAsString(QStringLiteral("V")), QStringLiteral("mssql"));
}

} // namespace
} // namespace dc
