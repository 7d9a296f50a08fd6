/*
 * Exercises the module's lookups against the SplitTest sale database. It covers the connection key
 * chosen from the program name, the highest table position over the named comandas, a comanda's
 * item packet, the search for open comandas, and the origin check for moved shares. It also covers
 * error texts answered in place of results, the single transaction level and the item-number
 * generators. Tests seed rows with exec or addItem and compare answers as text; packet rows are
 * flattened by rowText, and sorted where the query order could vary.
 */
#include "service/Lookups.h"

#include "SplitTestData.h"
#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/FaultInjection.h"
#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/ProgramInfo.h"
#include "service/DataModule.h"
#include "service/ServiceErrors.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

#include <QByteArray>

#include <functional>

namespace dc::test {
namespace {

// Sale and comanda keys of the fixture, as ten digits with leading zeros, the way the tables hold
// them.
const QString S1 = QStringLiteral("0000000001");
const QString S2 = QStringLiteral("0000000002");
const QString C101 = QStringLiteral("0000000101");
const QString C201 = QStringLiteral("0000000201");

// Branch 0001 of SplitTest: sale 1 (comanda 101, label 0000000012) and sale 2 (comanda 201,
// label 0000000021), both of store 01.
using Lookups = SplitTest;

// One packet row as "a|b|c", nulls as <null>.
QString rowText(const DataPacket& packet, int row)
{
    // Null cells print as <null>, so they differ from empty strings, which print as nothing
    // between two bars.
    QStringList cells;
    for (const QVariant& value : packet.rows().at(row))
        cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    return cells.join(QLatin1Char('|'));
}

// Takes the connection string from the settings a host program has (environment variables),
// and puts back the program path and the variables, however the test ends.
class ConnectionSettingsScope
{
public:
    // Saves both variables before the test changes them. For the _212 variable it also records
    // whether it was set at all, because an unset variable and an empty one are put back
    // differently.
    ConnectionSettingsScope()
        : m_settings(connectionStringHook, connectionStringFromSettings),
          m_default(qgetenv("DIVIDIRCONTA_CONEXAO")),
          m_had212(qEnvironmentVariableIsSet("DIVIDIRCONTA_CONEXAO_212")),
          m_212(qgetenv("DIVIDIRCONTA_CONEXAO_212"))
    {}
    ~ConnectionSettingsScope()
    {
        // Restores the variables, then rebuilds the module and reopens its connection with them.
        // This still goes through m_settings, since members are destroyed only after the
        // destructor body.
        qputenv("DIVIDIRCONTA_CONEXAO", m_default);
        if (m_had212)
            qputenv("DIVIDIRCONTA_CONEXAO_212", m_212);
        else
            qunsetenv("DIVIDIRCONTA_CONEXAO_212");
        resetDataModule();
        ensureDataModule().adcDividirConta.open();
    }

private:
    ConnectionStringHook::Scoped m_settings;
    QByteArray m_default;
    bool m_had212;
    QByteArray m_212;
};

TEST_F(Lookups, ProgramNameChoosesTheConnectionKey)
{
    const ConnectionSettingsScope restore;
    // Builds a SQLite database with the sale schema. Only the marked one gets product MARK, so
    // counting MARK rows tells which of the two connections the module opened.
    auto makeDatabase = [this](const QString& name, bool marked) {
        const QString file = filePath(name);
        Connection creator;
        creator.setConnectionString("Provider=SQLite;Data Source=" + file);
        creator.open();
        createSaleSchema(creator);
        if (marked)
            creator.execDirect("INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO) VALUES ('MARK', '212')");
        creator.close();
        return file;
    };
    qputenv("DIVIDIRCONTA_CONEXAO_212",
            ("Provider=SQLite;Data Source=" + makeDatabase("key212.db", true)).toUtf8());
    qputenv("DIVIDIRCONTA_CONEXAO",
            ("Provider=SQLite;Data Source=" + makeDatabase("default.db", false)).toUtf8());

    struct Case
    {
        const char* program;
        bool key212;
    };
    // Only a last path component of KLT.EXE or WEM.EXE, in any case and after either kind of
    // slash, picks the _212 key. A suffix, a prefix, a missing extension, or the name used as a
    // folder keeps the default key.
    const Case cases[] = {
        {"C:\\PDV\\klt.exe", true}, {"/opt/pdv/WEM.EXE", true},  {"D:\\caixa/Wem.Exe", true},
        {"KLT.EXE", true},          {"KLT.EXE.BAK", false},      {"XKLT.EXE", false},
        {"/opt/pdv/klt", false},    {"/opt/KLT.EXE/pdv", false},
    };
    for (const Case& c : cases) {
        const QString program = QString::fromUtf8(c.program);
        const ProgramPathHook::Scoped running(programPathHook, [program] { return program; });
        // The key is chosen when the module connects, so each case needs a new module before
        // opening.
        resetDataModule();
        ensureDataModule().adcDividirConta.open();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM PRODUTO WHERE CDPRODUTO = 'MARK'"),
                  c.key212 ? "1" : "0")
            << c.program;
    }
}

TEST_F(Lookups, HighestPositionOverEveryComandaNamedInTheText)
{
    // Sale 2, comanda 201, gets position 7, while sale 1 keeps 4. Naming both comandas must
    // therefore answer the larger value.
    exec("UPDATE VENDAREST SET NRPOSICAOMESA = 7 WHERE NRVENDAREST = '0000000002'");
    // A comanda not named, and comanda 101 of another branch, with higher positions.
    exec("INSERT INTO VENDAREST VALUES ('0001', '0000000003', '01', 1, 9)");
    exec("INSERT INTO COMANDAVEN VALUES ('0001', '0000000003', '0000000301', 'X', '1')");
    exec("INSERT INTO VENDAREST VALUES ('0002', '0000000001', '01', 1, 12)");
    exec("INSERT INTO COMANDAVEN VALUES ('0002', '0000000001', '0000000101', 'Y', '1')");
    struct Case
    {
        const char* branch;
        const char* comandas;
        const char* expected;
    };
    // Branch 0003 has no rows. In branch 0002, comanda 101 belongs to the sale inserted above with
    // position 12, so the answer depends on the branch as well as on the comanda numbers.
    const Case cases[] = {
        {"0001", "0000000101", "4"}, {"0001", "0000000101,0000000201", "7"},
        {"0001", "0000000999", ""}, // nothing matches: empty, not "0"
        {"0003", "0000000101", ""},  {"0002", "0000000101", "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getNrPosMesa(c.branch, c.comandas), c.expected) << c.branch << " " << c.comandas;
}

TEST_F(Lookups, ItemsLeaveOutClosedItemsAndUnknownProductsAndCutTheText)
{
    const QString longText = QStringLiteral("Açúcar mascavo orgânico à parte, sem gelo, com limão");
    // Of these six, only 000001 and 000005 should come back. 000002 and 000003 get statuses 6 and
    // 7 below, 000004 names product 0000000099, and 000006 belongs to sale 2.
    addItem({.number = "000001", .price = 3});
    addItem({.number = "000002"});
    addItem({.number = "000003"});
    addItem({.number = "000004", .product = "0000000099"});
    addItem({.number = "000005",
             .quantity = 2,
             .price = 7,
             .discount = 0.5,
             .position = "02",
             .product = "0000000002"});
    addItem({.number = "000006"}, S2, C201);
    exec("UPDATE ITCOMANDAVEN SET IDSTPRCOMVEN = '6' WHERE NRPRODCOMVEN = '000002'");
    exec("UPDATE ITCOMANDAVEN SET IDSTPRCOMVEN = '7' WHERE NRPRODCOMVEN = '000003'");
    // The text is longer than thirty characters; the expected row keeps only longText.left(30).
    exec("UPDATE ITCOMANDAVEN SET TXPRODCOMVEN = '" + longText +
         "', NRMESADSCOMORIT = 'Mesa 4', CDPRODPROMOCAO = 'P1', NRSEQPRODCOM = '002' "
         "WHERE NRPRODCOMVEN = '000005'");

    const QVariant answer = module().getItProdVend("0001", S1, C101);
    ASSERT_TRUE(DataPacket::isPacket(answer)) << answer.toString().toStdString();
    const DataPacket items = DataPacket::fromVariant(answer);

    // The packet's layout must match the delivered item row field by field, in name, type and
    // size, and in the same order.
    const FieldList expected = itemRowDeliveredFields();
    ASSERT_EQ(items.fields().size(), expected.size());
    for (int f = 0; f < expected.size(); ++f) {
        EXPECT_EQ(items.fields()[f].name, expected[f].name) << f;
        EXPECT_EQ(items.fields()[f].type, expected[f].type) << f;
        EXPECT_EQ(items.fields()[f].size, expected[f].size) << f;
    }

    QStringList lines;
    for (int r = 0; r < items.rowCount(); ++r)
        lines << rowText(items, r);
    // Sorted, so the comparison does not depend on the order in which the query returns rows.
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{"000001|0001|0000000001|0000000101|0000000001|1|3|0|01|1001|Picanha|S|"
                           "<null>|0|0007|texto| ||N|N|",
                           "000005|0001|0000000001|0000000101|0000000002|2|7|0.5|02|1002|Cerveja|"
                           "S|Mesa 4|0|0007|" +
                               longText.left(30) + "| |P1|N|N|002"}));

    // Called on another, unconnected instance, the lookup still answers from the process's one.
    TrdmDividirConta other;
    const QVariant fromOther = other.getItProdVend("0001", S1, C101);
    ASSERT_TRUE(DataPacket::isPacket(fromOther)) << fromOther.toString().toStdString();
    EXPECT_TRUE(DataPacket::fromVariant(fromOther) == items);
}

TEST_F(Lookups, LookupsBeforeTheModuleStartsAnswerWithoutStartingIt)
{
    // With no module, each lookup answers without creating one. The text lookups return the
    // not-started text, the origin check returns false, and rdmDividirConta stays null.
    resetDataModule();
    EXPECT_EQ(getNrPosMesa("0001", C101), moduleNotStartedText());
    const QVariant comandas = getValComanda("0001", "01", "0000000012");
    EXPECT_EQ(comandas.typeId(), QMetaType::QString);
    EXPECT_EQ(comandas.toString(), moduleNotStartedText());
    EXPECT_EQ(Vd_ComandaOrigem("0001", C101), QVariant(false));
    EXPECT_EQ(rdmDividirConta, nullptr);
}

TEST_F(Lookups, ComandaLookupOffersOnlyOpenComandasOfTheBranchAndStore)
{
    exec("INSERT INTO VENDAREST VALUES ('0001', '0000000003', '02', 1, 4)");
    exec("INSERT INTO COMANDAVEN VALUES ('0001', '0000000003', '0000000301', 'LOJA2', '1')");
    exec("INSERT INTO VENDAREST VALUES ('0002', '0000000001', '01', 1, 4)");
    exec("INSERT INTO COMANDAVEN VALUES ('0002', '0000000001', '0000000101', '0000000012', '1')");
    // Labels starting with RES, PKR or DLV, and FECHADA, which gets status 4, must never be
    // offered. XRES1 has the status 1 of the open comandas.
    const char* closedOrReserved[][2] = {
        {"0000000102", "FECHADA"}, {"0000000103", "RES100"}, {"0000000104", "PKR200"},
        {"0000000105", "DLV300"},  {"0000000106", "XRES1"},
    };
    for (const auto& [comanda, label] : closedOrReserved) {
        exec(QString("INSERT INTO COMANDAVEN VALUES ('0001', '0000000001', '%1', '%2', '%3')")
                 .arg(comanda, label, QString(label) == "FECHADA" ? "4" : "1"));
    }

    struct Case
    {
        const char* store;
        const char* label;
        QStringList rows;
    };
    // Every answer is a packet with the four columns DSCOMANDA, NRCOMANDA, CDFILIAL and
    // NRVENDAREST; it is empty when no comanda qualifies.
    const Case cases[] = {
        {"01", "0000000012", {"0000000012|0000000101|0001|0000000001"}},
        {"01", "XRES1", {"XRES1|0000000106|0001|0000000001"}}, // "RES" inside, not at the start
        {"02", "LOJA2", {"LOJA2|0000000301|0001|0000000003"}},
        {"01", "LOJA2", {}}, // exists only in another store
        {"01", "FECHADA", {}},
        {"01", "RES100", {}},
        {"01", "PKR200", {}},
        {"01", "DLV300", {}},
        {"01", "NENHUMA", {}},
    };
    for (const Case& c : cases) {
        const QVariant answer = getValComanda("0001", c.store, c.label);
        ASSERT_TRUE(DataPacket::isPacket(answer))
            << c.label << ": " << answer.toString().toStdString();
        const DataPacket packet = DataPacket::fromVariant(answer);
        QStringList names;
        for (const FieldDef& field : packet.fields())
            names << field.name;
        EXPECT_EQ(names, (QStringList{"DSCOMANDA", "NRCOMANDA", "CDFILIAL", "NRVENDAREST"}));
        QStringList lines;
        for (int r = 0; r < packet.rowCount(); ++r)
            lines << rowText(packet, r);
        EXPECT_EQ(lines, c.rows) << c.store << " " << c.label;
    }
}

TEST_F(Lookups, ComandaIsAnOriginWhileItsMovedSharesExistInTheBranch)
{
    addItem({.number = "000001"});
    const auto origin = [] { return Vd_ComandaOrigem("0001", C101); };
    EXPECT_EQ(origin(), QVariant(false)) << "nothing moved";

    // A row naming comanda 101 as its origin that is no share, and a share in another branch.
    addItem({.number = "000002"}, S2, C201);
    exec("UPDATE ITCOMANDAVEN SET NRCOMANDAORI = '0000000101' WHERE NRPRODCOMVEN = '000002'");
    addItem({.number = "000003"}, S2, C201);
    exec("UPDATE ITCOMANDAVEN SET CDFILIAL = '0002', IDDIVIDECONTA = 'S', "
         "NRCOMANDAORI = '0000000101' WHERE NRPRODCOMVEN = '000003'");
    EXPECT_EQ(origin(), QVariant(false)) << "no share of this branch";

    // The only share lies in a comanda of another sale of the branch.
    addItem({.number = "000004"}, S2, C201);
    exec("UPDATE ITCOMANDAVEN SET IDDIVIDECONTA = 'S', NRCOMANDAORI = '0000000101' "
         "WHERE NRPRODCOMVEN = '000004'");
    // Only a row marked IDDIVIDECONTA = 'S' in the same branch and naming 101 as its origin makes
    // 101 an origin. Comanda 201, which holds that share, is no origin itself.
    EXPECT_EQ(origin(), QVariant(true));
    EXPECT_EQ(Vd_ComandaOrigem("0001", C201), QVariant(false));
}

TEST_F(Lookups, FailedLookupsAnswerTheErrorTextAndRaiseNothing)
{
    addItem({.number = "000001"});
    TrdmDividirConta& m = module();
    // Prepared once while the tables were there, so the failure comes from a running query.
    ASSERT_TRUE(DataPacket::isPacket(m.getItProdVend("0001", S1, C101)));
    ASSERT_EQ(getNrPosMesa("0001", C101), "4");
    exec("DROP TABLE PRODUTO");
    exec("DROP TABLE COMANDAVEN");

    QVariant answer;
    EXPECT_NO_THROW(answer = m.getItProdVend("0001", S1, C101));
    EXPECT_EQ(answer.typeId(), QMetaType::QString);
    // The engine's own text names the table (PostgreSQL in lower case).
    EXPECT_TRUE(answer.toString().contains("PRODUTO", Qt::CaseInsensitive))
        << answer.toString().toStdString();

    EXPECT_NO_THROW(answer = getValComanda("0001", "01", "0000000012"));
    EXPECT_EQ(answer.typeId(), QMetaType::QString);
    EXPECT_TRUE(answer.toString().contains("COMANDAVEN", Qt::CaseInsensitive))
        << answer.toString().toStdString();

    QString position;
    EXPECT_NO_THROW(position = getNrPosMesa("0001", C101));
    EXPECT_TRUE(position.contains("COMANDAVEN", Qt::CaseInsensitive)) << position.toStdString();

    exec("DROP TABLE ITCOMANDAVEN");
    // The origin check answers false when its query fails, rather than an error text.
    EXPECT_NO_THROW(answer = Vd_ComandaOrigem("0001", C101));
    EXPECT_EQ(answer, QVariant(false));
}

TEST_F(Lookups, OneTransactionLevelCommitsOrRollsBackEverything)
{
    TrdmDividirConta& m = module();
    m.StartTrans();
    addItem({.number = "000001"});
    m.StartTrans(); // already open: nothing
    addItem({.number = "000002"});
    m.CommitTrans();
    EXPECT_FALSE(m.adcDividirConta.inTransaction());
    // Commit and rollback with no transaction open are both accepted without throwing.
    EXPECT_NO_THROW(m.CommitTrans());
    EXPECT_NO_THROW(m.RollbackTrans());

    m.StartTrans();
    m.StartTrans();
    addItem({.number = "000003"});
    // The rollback discards 000003 even though StartTrans ran twice, because the second call
    // opened no level of its own.
    m.RollbackTrans();
    EXPECT_FALSE(m.adcDividirConta.inTransaction());
    EXPECT_NO_THROW(m.RollbackTrans());

    // A new connection sees exactly what was committed.
    resetDataModule();
    ensureDataModule().adcDividirConta.open();
    EXPECT_EQ(rows("SELECT NRPRODCOMVEN FROM ITCOMANDAVEN ORDER BY 1"),
              (QStringList{"000001", "000002"}));
}

TEST_F(Lookups, FailingGeneratorAnswersTextInPlaceOfTheNumber)
{
    TrdmDividirConta& m = module();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    // Each case makes the item-number generator fail a different way: an injected failure on an
    // execution, or a missing saved-rows table.
    const Case cases[] = {
        {"failed execution", [] { fault::failExecution(1); }},
        {"saved rows table missing", [this] { exec("DROP TABLE ITCMDVENORIG"); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        QString answer;
        EXPECT_NO_THROW(answer = m.PrxItemComanda("0001", C101, 1)) << c.name;
        // Disarmed right after the call, so an injected failure left unused cannot hit a later
        // statement.
        fault::disarm();
        bool numeric = false;
        answer.toLongLong(&numeric);
        EXPECT_FALSE(numeric) << c.name << ": " << answer.toStdString();
        EXPECT_FALSE(answer.isEmpty()) << c.name;
        // A failed generation must leave no transaction open behind it.
        EXPECT_FALSE(m.adcDividirConta.inTransaction()) << c.name;
    }
    createSaleSchema(connection()); // the dropped table back, empty

    fault::failExecution(1);
    QString sequence;
    EXPECT_NO_THROW(sequence = m.PrxItComandaVen("0001"));
    fault::disarm();
    bool numeric = false;
    sequence.toLongLong(&numeric);
    EXPECT_FALSE(numeric) << sequence.toStdString();
    // After the failed call the sequence still starts at 0000000001, so the failure used up no
    // number.
    EXPECT_EQ(m.PrxItComandaVen("0001"), "0000000001");
}

TEST_F(Lookups, ItemNumbersPastTheLastOneAnswerThePortugueseText)
{
    // With item 999990 present, asking for 10 numbers would pass 999999 and is refused. Asking for
    // 9 fits exactly and answers 999991, the first of the block. After that, even one more number
    // is refused.
    addItem({.number = "999990"});
    TrdmDividirConta& m = module();
    const QString exhausted =
        QStringLiteral("Numeração de itens esgotada para a comanda 0000000101 da filial 0001.");
    EXPECT_EQ(m.PrxItemComanda("0001", C101, 10), exhausted);
    EXPECT_EQ(m.PrxItemComanda("0001", C101, 9), "999991");
    EXPECT_EQ(m.PrxItemComanda("0001", C101, 1), exhausted);
    EXPECT_FALSE(m.adcDividirConta.inTransaction());
}

} // namespace
} // namespace dc::test
