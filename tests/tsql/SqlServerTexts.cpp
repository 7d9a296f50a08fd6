// Prints every text the module can send to SQL Server as a JSON list of {"name", "text"} (or
// "sameAs" the first name of a text sent twice, or "sendsNothing" for a path that sends none), for
// the T-SQL syntax check (check_tsql.py). The texts are taken where the driver would receive
// them: a recording stand-in for Qt's ODBC driver sits under the module's own connection code,
// so the dialect rewrite, the per-server texts and the engine's own statements all apply, and
// each "?" placeholder becomes @P1..@Pn as the SQL Server ODBC drivers send it.
//
// To check a new text, add one line to textSources(): either run the code that sends it on the
// connection it is handed (what the driver receives is taken), or return the text itself.

#include "RecordingSqlDriver.h"
#include "db/SaleSchema.h"
#include "host/DemoListing.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"
#include "platform/db/engine/SqlServerEngine.h"
#include "platform/errors/ModuleError.h"
#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/NextNumberGenerator.h"
#include "service/SqlStorages.h"
#include "service/StatementCatalogue.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <vector>

using namespace dc;
using dc::tsql::RecordingSqlDriver;

namespace {

// With a busy time-out, so that a lock time-out the session may set is among the texts.
const QString RecordingConnection = QStringLiteral(
    "Provider=SQLOLEDB.1;Data Source=tsql-check;Initial Catalog=VENDA;Busy Timeout=5000");

struct TextSource
{
    QString name;
    // Sends texts on the connection (opened by the first source) and/or returns texts.
    std::function<QStringList(Connection&)> texts;
};

// Runs one catalogue statement as the data module does, with its SQL Server lines; the
// parameters stay null, which changes nothing in the text sent.
QStringList sendStatement(Connection& connection, const StatementDef& def,
                          const TADOSqlStorage* storage = nullptr, bool insertCommand = false)
{
    Statement statement(def.name, def.kind, engineLines(def, SqlDialect::MsSql), def.params);
    statement.setConnection(&connection);
    if (storage)
        storage->applyTo(statement, connection, insertCommand);
    if (def.kind == StatementKind::Query)
        statement.open();
    else
        statement.execute();
    return {};
}

std::vector<TextSource> textSources()
{
    // Opening the module's connection: the per-session settings.
    std::vector<TextSource> sources = {{QStringLiteral("session"), [](Connection& c) {
                                            TryConnect(c);
                                            return QStringList();
                                        }}};
    for (const auto* list : {&lookupStatements(), &catalogueStatements(), &safeguardStatements()}) {
        for (const StatementDef& def : *list)
            sources.push_back({def.name, [&def](Connection& c) { return sendStatement(c, def); }});
    }
    const std::vector<TextSource> others = {
        // The SQL Server texts the three SQL storages put into their statements.
        {QStringLiteral("assNrPosMesa"),
         [](Connection& c) {
             const TADOSqlStorage storage = nrPosMesaStorage();
             return sendStatement(c, findStatementDef(QStringLiteral("adqNrPosMesa")), &storage);
         }},
        {QStringLiteral("assValComanda"),
         [](Connection& c) {
             const TADOSqlStorage storage = valComandaStorage();
             return sendStatement(c, findStatementDef(QStringLiteral("adqValComanda")), &storage);
         }},
        {QStringLiteral("assInsItComandaEst"),
         [](Connection& c) {
             const TADOSqlStorage storage = insItComandaEstStorage();
             return sendStatement(c, findStatementDef(QStringLiteral("acmInsItComandaEst")),
                                  &storage, true);
         }},
        // What a split or an undo sends before its first statement.
        {QStringLiteral("serializeWriters"),
         [](Connection& c) {
             c.beginTransaction();
             // sp_getapplock's status as the server answers a lock granted at once.
             RecordingSqlDriver::answerQueriesWith({QStringLiteral("RESULT")}, {{0}});
             c.serializeWriters(QStringLiteral("0001"));
             c.commit();
             return QStringList();
         }},
        {QStringLiteral("PrxItemComanda"),
         [](Connection& c) {
             RecordingSqlDriver::answerQueriesWith(
                 {QStringLiteral("NRPRODCOMVEN"), QStringLiteral("LAST_NUMBER")}, {{"000001", 2}});
             TdtmPimProxCodigo(c).PrxItemComanda(QStringLiteral("0001"), QStringLiteral("12"), 2);
             return QStringList();
         }},
        {QStringLiteral("PrxItComandaVen"),
         [](Connection& c) {
             RecordingSqlDriver::answerQueriesWith(
                 {QStringLiteral("NRSEQPRODCUP"), QStringLiteral("LAST_NUMBER")},
                 {{"0000000001", 2}});
             TdtmPimProxCodigo(c).PrxItComandaVen(QStringLiteral("0001"));
             return QStringList();
         }},
        // demo-db --connection --force on a server that already holds sale tables.
        {QStringLiteral("demo-db"),
         [](Connection&) {
             RecordingSqlDriver::answerQueriesWith({QStringLiteral("TABLE_NAME")},
                                                   {{"COMANDAVEN"}});
             fillDemoDatabase(RecordingConnection, true);
             return QStringList();
         }},
        // The command line's listing of the demo comandas.
        {QStringLiteral("demoComandas"),
         [](Connection& c) {
             listComandas(c);
             return QStringList();
         }},
        {QStringLiteral("demoComanda"),
         [](Connection& c) {
             findComanda(c, QStringLiteral("0001"), QStringLiteral("1"), QStringLiteral("12"));
             return QStringList();
         }},
        // The SQL Server engine's own texts, as its functions make them (most were sent above:
        // they show as the same text); a path that stops sending one still has it checked.
        {QStringLiteral("engineSession"),
         [](Connection&) {
             return sqlServerSessionSetup(ConnectionString::parse(RecordingConnection));
         }},
        {QStringLiteral("engineTransaction"),
         [](Connection&) {
             return QStringList{sqlServerBeginText(), sqlServerCommitText(),
                                sqlServerRollbackText()};
         }},
        {QStringLiteral("engineWriterLock"),
         [](Connection&) {
             return QStringList{sqlServerSentText(sqlServerWriterLockText(0)),
                                sqlServerSentText(sqlServerWriterLockText(5000))};
         }},
        {QStringLiteral("engineUpdateLockHint"),
         [](Connection&) {
             return QStringList{QStringLiteral("SELECT QTPRODCOMVEN FROM ITCOMANDAVEN %1 WHERE "
                                               "CDFILIAL = ?")
                                    .arg(sqlServerUpdateLockHint())};
         }},
        {QStringLiteral("engineCharindexCast"),
         [](Connection&) {
             return QStringList{sqlServerSentText(sqlServerText(QStringLiteral(
                 "SELECT NRCOMANDA FROM COMANDAVEN WHERE CHARINDEX(NRCOMANDA, ?) > 0")))};
         }},
        {QStringLiteral("sqlServerTexts"),
         [](Connection&) {
             QStringList texts;
             for (const QString& name : sqlServerTexts().keys()) {
                 const StatementDef& def = findStatementDef(name);
                 const Statement statement(def.name, def.kind, sqlServerTexts().value(name),
                                           def.params);
                 texts << sqlServerSentText(sqlServerText(statement.positionalText()));
             }
             return texts;
         }},
        {QStringLiteral("dropTableText"),
         [](Connection&) {
             QStringList texts;
             for (const QString& table : SaleTables + QStringList{QStringLiteral("PIMPROXCODIGO")})
                 texts << dropTableText(SqlDialect::MsSql, table);
             return texts;
         }},
    };
    sources.insert(sources.end(), others.begin(), others.end());
    return sources;
}

// "?" outside literals, quoted names and comments becomes @P1, @P2, ... in order.
QString withDriverParameters(const QString& text)
{
    QString out;
    int number = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto copyUntil = [&](const QString& end) {
            const qsizetype stop = text.indexOf(end, i + 1);
            const qsizetype last = stop < 0 ? text.size() : stop + end.size();
            out += text.mid(i, last - i);
            i = last - 1;
        };
        if (c == QLatin1Char('\''))
            copyUntil(QStringLiteral("'")); // '' inside a literal reads as two literals
        else if (c == QLatin1Char('"'))
            copyUntil(QStringLiteral("\""));
        else if (c == QLatin1Char('['))
            copyUntil(QStringLiteral("]"));
        else if (text.mid(i, 2) == QLatin1String("--"))
            copyUntil(QStringLiteral("\n"));
        else if (text.mid(i, 2) == QLatin1String("/*"))
            copyUntil(QStringLiteral("*/"));
        else if (c == QLatin1Char('?'))
            out += QStringLiteral("@P%1").arg(++number);
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RecordingSqlDriver::installAsOdbcDriver();
    Connection connection(QStringLiteral("tsql-check"));
    connection.setConnectionString(RecordingConnection);

    QJsonArray texts;
    QHash<QString, QString> firstNameOfText;
    for (const TextSource& source : textSources()) {
        QStringList produced;
        try {
            produced = source.texts(connection);
        } catch (const std::exception& error) {
            // A path cut short would leave its later texts unchecked.
            std::fprintf(stderr, "%s: %s\n", qPrintable(source.name),
                         qPrintable(errorTextOf(error)));
            return 1;
        }
        RecordingSqlDriver::answerQueriesWith({}, {});
        produced = RecordingSqlDriver::takeTexts() + produced;
        if (produced.isEmpty()) // listed all the same: a path that starts sending shows up
            texts.append(QJsonObject{{QStringLiteral("name"), source.name},
                                     {QStringLiteral("sendsNothing"), true}});
        for (qsizetype i = 0; i < produced.size(); ++i) {
            const QString sent = withDriverParameters(produced.at(i));
            const QString name = produced.size() == 1
                                     ? source.name
                                     : QStringLiteral("%1#%2").arg(source.name).arg(i + 1);
            QJsonObject entry{{QStringLiteral("name"), name}};
            // The same text under two names is parsed once.
            if (firstNameOfText.contains(sent))
                entry.insert(QStringLiteral("sameAs"), firstNameOfText.value(sent));
            else
                entry.insert(QStringLiteral("text"), sent);
            firstNameOfText.insert(sent, firstNameOfText.value(sent, name));
            texts.append(entry);
        }
    }
    std::fputs(QJsonDocument(texts).toJson().constData(), stdout);
    return 0;
}
