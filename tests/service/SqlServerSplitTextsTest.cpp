// What a split sends to SQL Server, shown without a server through the SQL Server engine's own
// text-making functions, in the order the split sends them.

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"
#include "platform/db/engine/SqlServerEngine.h"
#include "service/StatementCatalogue.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

// A catalogue statement as the driver sends it: the engine's text, placeholders named @Pn.
QString sentText(const QString& name)
{
    // Looks up the catalogue definition by name and builds a statement from its SQL Server lines.
    const StatementDef& def = findStatementDef(name);
    const Statement statement(def.name, def.kind, engineLines(def, SqlDialect::MsSql), def.params);
    // positionalText turns the named parameters into question marks, and sqlServerText casts the
    // ones CHARINDEX takes. sqlServerSentText then numbers them @P1, @P2 and so on, as in the
    // expected texts below.
    return sqlServerSentText(sqlServerText(statement.positionalText()));
}

TEST(SqlServerSplit, TheSessionTheTransactionAndTheBranchLockComeBeforeTheLockedReads)
{
    // A Busy Timeout of 3000 must reach both the session's LOCK_TIMEOUT and the application lock's
    // @LockTimeout.
    const ConnectionString settings = ConnectionString::parse(
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=caixa;Busy Timeout=3000"));
    QStringList sent = sqlServerSessionSetup(settings);
    // The asserted order is session setup, begin, the branch lock, and then the two reads that
    // hold their rows with UPDLOCK before commit or rollback.
    sent << sqlServerBeginText()
         << sqlServerSentText(sqlServerWriterLockText(settings.busyTimeoutMs()))
         << sentText(QStringLiteral("adqStoredItem"))
         << sentText(QStringLiteral("adqTargetComanda")) << sqlServerCommitText()
         << sqlServerRollbackText();
    // The lock call hands back sp_getapplock's result as a row. The rollback runs only while a
    // transaction is still open.
    const QStringList expected = {
        "SET DATEFORMAT ymd",
        "SET XACT_ABORT ON",
        "SET LOCK_TIMEOUT 3000",
        "BEGIN TRANSACTION",
        "SET NOCOUNT ON;\n"
        "DECLARE @result INT;\n"
        "EXEC @result = sp_getapplock @Resource = @P1, @LockMode = 'Exclusive', @LockOwner = "
        "'Transaction', @LockTimeout = 3000;\n"
        "SET NOCOUNT OFF;\n"
        "SELECT @result AS RESULT",
        "SELECT QTPRODCOMVEN, VRDESCCOMVEN, VRACRCOMVEN, VRPRECCOMVEN, NRLUGARMESA\n"
        "  FROM ITCOMANDAVEN WITH (UPDLOCK, ROWLOCK)\n"
        " WHERE CDFILIAL     = @P1\n"
        "   AND NRVENDAREST  = @P2\n"
        "   AND NRCOMANDA    = @P3\n"
        "   AND NRPRODCOMVEN = @P4\n"
        "   AND IDSTPRCOMVEN NOT IN ('6','7')",
        "SELECT COUNT(*) AS QTCOMANDA\n"
        "  FROM COMANDAVEN WITH (UPDLOCK, ROWLOCK)\n"
        " WHERE CDFILIAL    = @P1\n"
        "   AND NRVENDAREST = @P2\n"
        "   AND NRCOMANDA   = @P3",
        "COMMIT TRANSACTION",
        "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION",
    };
    EXPECT_EQ(sent, expected);
}

TEST(SqlServerSplit, TheBusyTimeoutBoundsEveryWaitAndDefaultsToFiveSeconds)
{
    // With no Busy Timeout the wait is 5000. An explicit 0 is kept as 0, not replaced by the
    // default.
    for (const auto& [setting, wait] : {std::pair{"", "5000"}, std::pair{";Busy Timeout=0", "0"}}) {
        const ConnectionString settings =
            ConnectionString::parse(QStringLiteral("Provider=SQLOLEDB.1") + setting);
        EXPECT_TRUE(sqlServerSessionSetup(settings).contains(QStringLiteral("SET LOCK_TIMEOUT ") +
                                                             QLatin1String(wait)));
        EXPECT_TRUE(sqlServerWriterLockText(settings.busyTimeoutMs())
                        .contains(QStringLiteral("@LockTimeout = ") + QLatin1String(wait)));
    }
}

TEST(SqlServerSplit, CharindexParametersAreBoundAsLongUnicodeTexts)
{
    // Qt's ODBC driver binds a long text as a long text type, which CHARINDEX refuses (ntext):
    // the engine casts its parameters, so any number of comandas fits.
    EXPECT_EQ(sentText(QStringLiteral("adqNrPosMesa")).section(QLatin1Char('\n'), 3, 3),
              QStringLiteral("   AND CHARINDEX(C.NRCOMANDA, CAST(@P2 AS NVARCHAR(MAX))) > 0"));
    // Only a placeholder that is CHARINDEX's first argument is cast. The ? inside the literal
    // 'a?b' and the one inside F(?) stay as they are.
    EXPECT_EQ(sqlServerText(QStringLiteral("SELECT CHARINDEX(?, 'a?b', 2), CHARINDEX('x', F(?))")),
              QStringLiteral("SELECT CHARINDEX(CAST(? AS NVARCHAR(MAX)), 'a?b', 2), "
                             "CHARINDEX('x', F(?))"));
}

TEST(SqlServerSplit, TheCatalogueTextsRunAsTheyAreWritten)
{
    // For every catalogue and lookup statement, the MsSql lines equal the written lines, so none
    // has a SQL Server text of its own.
    for (const StatementDef& def : lookupStatements() + catalogueStatements()) {
        // Names the statement in any failure.
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_EQ(engineLines(def, SqlDialect::MsSql), def.lines);
    }
}

} // namespace
} // namespace dc
