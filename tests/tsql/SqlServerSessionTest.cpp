// What reaches SQL Server when the module connects, taken where Qt's ODBC driver would receive
// it: each session setting once per connection.

#include "RecordingSqlDriver.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/engine/SqlServerEngine.h"
#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dc {
namespace {

using tsql::RecordingSqlDriver;

const QString SqlServerConnection = QStringLiteral(
    "Provider=SQLOLEDB.1;Data Source=tsql-check;Initial Catalog=VENDA;Busy Timeout=3000");

QStringList sessionTextsSent()
{
    static const QRegularExpression set(QStringLiteral("^\\s*SET "),
                                        QRegularExpression::CaseInsensitiveOption);
    return RecordingSqlDriver::takeTexts().filter(set);
}

TEST(SqlServerSession, TheModulesConnectionSendsEachSettingOnce)
{
    RecordingSqlDriver::installAsOdbcDriver();
    const ConnectionStringHook::Scoped connection(
        connectionStringHook, [](const QString&) { return SqlServerConnection; });
    const QStringList settings =
        sqlServerSessionSetup(ConnectionString::parse(SqlServerConnection));
    ASSERT_EQ(settings.size(), 3) << settings.join(QLatin1Char('\n')).toStdString();

    resetDataModule();
    RecordingSqlDriver::takeTexts();
    // As the package activates it: TryConnect, whose opening runs the after-connect step, which
    // calls SetADODBSession.
    ensureDataModule().MtsDataModuleActivate();
    ASSERT_TRUE(ensureDataModule().adcDividirConta.isOpen());
    EXPECT_EQ(sessionTextsSent(), settings);

    // Activating an open module connects nothing; asking for the settings later sends them again.
    ensureDataModule().MtsDataModuleActivate();
    EXPECT_EQ(sessionTextsSent(), QStringList());
    SetADODBSession(ensureDataModule().adcDividirConta);
    EXPECT_EQ(sessionTextsSent(), settings);

    // A reconnect is a new session: the settings go again, once.
    ensureDataModule().MtsDataModuleDeactivate();
    ensureDataModule().MtsDataModuleActivate();
    EXPECT_EQ(sessionTextsSent(), settings);
    resetDataModule();
}

} // namespace
} // namespace dc
