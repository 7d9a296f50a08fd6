/*
 * Runs one dividirconta call from its argument words and returns the process exit code.
 * runCommandLine answers a lone --help, -h or --version directly, then parseWords checks every
 * word against the command's help entry. The help command is served next, and every other command
 * is dispatched by name in runCommand. Commands that need the database go through connectModule,
 * which installs the connection hook and replaces the data module before opening it. Answers go to
 * out as JSON, and every error answer also leaves one line on err. Exceptions are turned into exit
 * codes in one place at the end of runCommandLine.
 */
#include "host/CommandLine.h"

#include "db/SaleSchema.h"
#include "host/CommandHelp.h"
#include "host/DemoListing.h"
#include "host/DemoParameters.h"
#include "host/HandRequest.h"
#include "host/JsonAnswer.h"
#include "host/TillSession.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlDialect.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "service/Lookups.h"
#include "service/Split.h"
#include "service/StatementCatalogue.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace dc {

namespace {

// Wrong or missing words. It is caught in runCommandLine, which writes only a line to err and
// returns ExitUsage, with nothing on out.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The parsed words of one call: options with a value, flags, and positional arguments.
struct Invocation
{
    QString command;
    QMap<QString, QString> options;
    QStringList flags;
    QStringList positional;

    // Returns an empty string when the option is absent, while required throws a UsageError
    // instead.
    QString option(const QString& name) const { return options.value(name); }
    QString required(const QString& name) const
    {
        if (!options.contains(name))
            throw UsageError(QStringLiteral("%1: falta a opção --%2").arg(command, name));
        return options.value(name);
    }
};

// A command's --help, answered before anything else of the call is checked.
class HelpRequested : public std::runtime_error
{
public:
    // Holding a reference is sound because the entry lives in the static list behind commandHelps.
    explicit HelpRequested(const CommandHelp& command)
        : std::runtime_error("help"), command(command)
    {}
    const CommandHelp& command;
};

QString commandNames()
{
    QStringList names;
    for (const CommandHelp& help : commandHelps())
        names << help.name;
    return names.join(QStringLiteral(", "));
}

// A "--help" anywhere in the words, even where a value was expected, wins over every other check.
// For example, "undo --mode --help" prints undo's help.
Invocation parseWords(const QStringList& arguments)
{
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("falta o comando; use dividirconta help"));
    Invocation call;
    call.command = arguments.first();
    const CommandHelp* command = findCommandHelp(call.command);
    if (command == nullptr)
        throw UsageError(QStringLiteral("comando desconhecido: %1; comandos: %2")
                             .arg(call.command, commandNames()));
    if (arguments.contains(QStringLiteral("--help")))
        throw HelpRequested(*command);
    // Flags are matched before value options, and the common flags compact and help are accepted
    // by every command.
    const QStringList flags = command->flags + commonFlags();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word.startsWith(QLatin1String("--"))) {
            QString name = word.mid(2);
            QString value;
            // "--mode=positions" splits into name "mode" and value "positions", and "--db=" gives
            // an empty value.
            const int equals = name.indexOf(QLatin1Char('='));
            const bool inlineValue = equals >= 0;
            if (inlineValue) {
                value = name.mid(equals + 1);
                name = name.left(equals);
            }
            if (flags.contains(name)) {
                if (inlineValue)
                    throw UsageError(QStringLiteral("a opção --%1 não leva valor").arg(name));
                call.flags << name;
            } else if (command->options.contains(name)) {
                if (!inlineValue) {
                    // The next word is taken as the value even if it starts with "--", so "--db
                    // --compact" sets db to "--compact".
                    if (i + 1 >= arguments.size())
                        throw UsageError(
                            QStringLiteral("a opção --%1 precisa de um valor").arg(name));
                    value = arguments[++i];
                }
                // A repeated option keeps its last value, because QMap::insert replaces the
                // earlier one.
                call.options.insert(name, value);
            } else {
                throw UsageError(QStringLiteral("opção desconhecida para %1: %2; opções: %3")
                                     .arg(call.command, word, validOptionsText(*command)));
            }
        } else {
            // Anything not starting with "--", including "-" and "-x", is positional.
            call.positional << word;
        }
    }
    return call;
}

// The count must match exactly; too many words are refused just like too few.
void expectPositional(const Invocation& call, int count, const QString& names)
{
    if (call.positional.size() != count)
        throw UsageError(QStringLiteral("uso: dividirconta %1 %2").arg(call.command, names));
}

// The connection string the call names with --db or --connection.
QString connectionOption(const Invocation& call)
{
    // --db must name an existing file and becomes a SQLite connection string. --connection is
    // passed on as given, and naming both is refused.
    QString connection;
    if (call.options.contains(QStringLiteral("db"))) {
        if (call.options.contains(QStringLiteral("connection")))
            throw UsageError(QStringLiteral("use --db ou --connection, não os dois"));
        const QString path = call.option(QStringLiteral("db"));
        if (!QFile::exists(path))
            throw UsageError(QStringLiteral("banco de dados não encontrado: %1").arg(path));
        connection = QStringLiteral("Provider=SQLite;Data Source=") + path;
    } else if (call.options.contains(QStringLiteral("connection"))) {
        connection = call.option(QStringLiteral("connection"));
    } else {
        throw UsageError(
            QStringLiteral("%1: falta --db PATH ou --connection TEXTO").arg(call.command));
    }
    return connection;
}

// Points the data module at the database the call names and connects it.
TrdmDividirConta& connectModule(const Invocation& call)
{
    // The connection is resolved first, so a usage error leaves the hook and module untouched. The
    // hook ignores its argument and returns this call's string, and open runs only after the fresh
    // module exists.
    const QString connection = connectionOption(call);
    // This program is the host: it hands the module its connection string, and a fresh
    // module makes sure this call's string is the one that connects.
    connectionStringHook.install([connection](const QString&) { return QString(connection); });
    resetDataModule();
    TrdmDividirConta& module = ensureDataModule();
    module.adcDividirConta.open();
    return module;
}

// "-" reads standard input. Either source is read whole in one go.
QByteArray readPacketFile(const QString& path)
{
    QFile file;
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw UsageError(QStringLiteral("não foi possível ler a entrada padrão"));
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            throw UsageError(QStringLiteral("não foi possível ler %1").arg(path));
    }
    return file.readAll();
}

// A request that cannot be read as a data packet: answered like the service answers a
// packet it cannot load, with the text of what is wrong.
class UnreadablePacket : public std::runtime_error
{
public:
    explicit UnreadablePacket(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Only a PacketError becomes UnreadablePacket, with the path in front of its text. A file that
// cannot be opened stays a UsageError.
QVariant packetArgument(const QString& path)
{
    try {
        return DataPacket::fromJson(readPacketFile(path)).toVariant();
    } catch (const PacketError& error) {
        throw UnreadablePacket(QStringLiteral("%1: %2").arg(path, error.text()));
    }
}

// A comma-separated option: its non-empty words.
QStringList listOption(const Invocation& call, const QString& name)
{
    // "1,,2, " gives ["1","2"], and "," alone is refused as listing nothing. A missing option is
    // refused by required.
    QStringList words;
    for (const QString& word : call.required(name).split(QLatin1Char(',')))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    if (words.isEmpty())
        throw UsageError(QStringLiteral("%1: --%2 não lista nada").arg(call.command, name));
    return words;
}

QStringList markOption(const Invocation& call)
{
    return listOption(call, QStringLiteral("mark"));
}

// The number of people of an even split: a whole number from 2 to 99, as the screen's keypad
// takes it (two digits).
int peopleOption(const Invocation& call)
{
    // toInt fails on "3.5" or an empty value. "1" and "100" parse but fall outside the range and
    // are refused.
    bool ok = false;
    const int people = call.required(QStringLiteral("people")).toInt(&ok);
    if (!ok || people < 2 || people > 99)
        throw UsageError(QStringLiteral("--people: a quantidade de pessoas deve ser um número "
                                        "inteiro de 2 a 99"));
    return people;
}

// Where one call's answers and error lines go, and how its JSON is laid out.
struct Output
{
    // The streams are held by reference, so an Output must not outlive the streams passed to
    // runCommandLine.
    QTextStream& out;
    QTextStream& err;
    // Indented unless --compact turns it to Compact in runCommandLine.
    QJsonDocument::JsonFormat format = QJsonDocument::Indented;

    void json(const QJsonValue& value) { out << jsonText(value, format) << '\n'; }
};

// Said when a failure came without a text of its own, so no error reads as an empty answer.
QString nonEmptyErrorText(const QString& text)
{
    // Whitespace-only text counts as empty too.
    return text.trimmed().isEmpty()
               ? QStringLiteral("falha sem descrição do banco de dados ou do sistema")
               : text;
}

// One line on standard error for every error answer, so scripts can log it.
void reportError(QTextStream& err, const QString& text)
{
    // simplified() collapses line breaks and runs of spaces, so a multi-line error still takes
    // exactly one line.
    err << "dividirconta: " << nonEmptyErrorText(text).simplified() << '\n';
}

// Any string answer is taken as an error text. Answers of any other type are results.
bool isErrorText(const QVariant& answer)
{
    return answer.typeId() == QMetaType::QString;
}

// The JSON always goes to out. With errorWhenText false, a string is printed as a plain answer, as
// demo-db does with its path. Otherwise a string answer also writes a line to err and returns
// ExitErrorAnswer.
int printAnswer(Output& io, const QVariant& answer, bool errorWhenText = true)
{
    const bool error = errorWhenText && isErrorText(answer);
    io.json(answerToJson(error ? QVariant(nonEmptyErrorText(answer.toString())) : answer));
    if (!error)
        return ExitAnswer;
    reportError(io.err, answer.toString());
    return ExitErrorAnswer;
}

// A split answers [items, refused] once committed; a text in place of the items means the
// split stands but reading the comanda again failed, which a script must not take for either
// a clean result or a rolled-back split.
int printSplitAnswer(Output& io, const QVariant& answer)
{
    // A non-list, an empty list, or a list whose first part is not a string goes through
    // printAnswer. A list whose first part is a string is printed whole, explained on err, and
    // ends with ExitSavedNotReread.
    const QVariantList parts = answer.toList();
    if (answer.typeId() != QMetaType::QVariantList || parts.isEmpty() || !isErrorText(parts[0]))
        return printAnswer(io, answer);
    io.json(answerToJson(answer));
    io.err << "dividirconta: a divisão foi gravada, mas a comanda não pôde ser lida de novo: "
           << nonEmptyErrorText(parts[0].toString()).simplified() << '\n';
    return ExitSavedNotReread;
}

// Text made only of digits, '.' and '-', such as "3" or "-1", passes. Anything else, such as an
// error message, fails.
bool isPositionNumber(const QString& answer)
{
    for (const QChar c : answer) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// Lookup statements come first, then catalogue statements. Each one's engine lines are joined with
// newlines and only then rewritten for the dialect.
QJsonArray statementsAsJson(SqlDialect dialect)
{
    QJsonArray array;
    for (const auto* list : {&lookupStatements(), &catalogueStatements()}) {
        for (const StatementDef& def : *list) {
            QJsonArray params;
            for (const ParamDef& param : def.params)
                params.append(QJsonObject{{QStringLiteral("name"), param.name},
                                          {QStringLiteral("type"), paramTypeName(param.type)}});
            const QStringList lines = engineLines(def, dialect);
            const QString text = lines.join(QLatin1Char('\n'));
            array.append(QJsonObject{{QStringLiteral("name"), def.name},
                                     {QStringLiteral("kind"), def.kind == StatementKind::Query
                                                                  ? QStringLiteral("query")
                                                                  : QStringLiteral("command")},
                                     {QStringLiteral("params"), params},
                                     {QStringLiteral("text"), rewriteForDialect(text, dialect)}});
        }
    }
    return array;
}

// The split commands' own flags: --exact-cents for this call only, and --dry-run, which
// answers the shares the split would write and writes nothing.
TrdmDividirConta& connectForSplit(const Invocation& call)
{
    // exact-cents is set only when the flag is given; otherwise the fresh module keeps its own
    // setting.
    TrdmDividirConta& module = connectModule(call);
    if (call.flags.contains(QStringLiteral("exact-cents")))
        module.setExactCents(true);
    return module;
}

int splitPositions(const Invocation& call, Output& io, const QVariant& items,
                   const QVariant& positions)
{
    // A dry run goes through printAnswer rather than printSplitAnswer, since nothing is written
    // and there is no re-read to fail.
    if (call.flags.contains(QStringLiteral("dry-run")))
        return printAnswer(io, dryRunDividirConta(items, positions));
    return printSplitAnswer(io, setDividirConta(items, positions));
}

int splitComandas(const Invocation& call, Output& io, const QVariant& items,
                  const QVariant& targets, const QString& label)
{
    if (call.flags.contains(QStringLiteral("dry-run")))
        return printAnswer(io, dryRunDividirContaCMD(items, targets));
    return printSplitAnswer(io, setDividirContaCMD(items, targets, label));
}

// Opens the split-bill screen for one comanda as a till does (see TillSession).
int showScreen(const Invocation& call, Output& io)
{
    // Usage checks (word count, mode, connection option) run before the package file and display
    // checks, and those run before any session is opened.
    const QStringList& p = call.positional;
    expectPositional(call, 3,
                     QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mode 1|2"));
    const QString mode = call.required(QStringLiteral("mode"));
    if (mode != QLatin1String("1") && mode != QLatin1String("2"))
        throw UsageError(
            QStringLiteral("modo desconhecido: %1 (1 comandas, 2 posições)").arg(mode));
    const QString connection = connectionOption(call);
    QStringList searched;
    if (findPackageFile(&searched).isEmpty()) {
        reportError(io.err, QStringLiteral("pacote %1 não encontrado; procurado em: %2")
                                .arg(packageFileName(), searched.join(QStringLiteral(", "))));
        return ExitErrorAnswer;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // The screen needs a QApplication instance; a plain QCoreApplication is refused.
    if (!application || !application->inherits("QApplication")) {
        reportError(io.err, QStringLiteral("show precisa de uma tela: defina DISPLAY"));
        return ExitErrorAnswer;
    }

    TillSession till(connection);
    const auto comanda = till.findComanda(p[0], p[1], p[2]);
    if (!comanda) {
        reportError(io.err, QStringLiteral("comanda não encontrada: %1").arg(p.join(' ')));
        return ExitErrorAnswer;
    }
    QString problem;
    const std::optional<bool> shown = till.divide(*comanda, mode, &problem);
    if (!shown) {
        reportError(io.err, problem);
        return ExitErrorAnswer;
    }
    // Prints a bare true or false, not JSON. false returns ExitErrorAnswer with nothing written to
    // err.
    io.out << (*shown ? "true" : "false") << '\n';
    return *shown ? ExitAnswer : ExitErrorAnswer;
}

int runCommand(const Invocation& call, Output& io)
{
    const QString& c = call.command;
    const QStringList& p = call.positional;
    // With --connection, no positional word is allowed and the answer is the JSON value true.
    // Otherwise one PATH is required and the answer is that path.
    if (c == QLatin1String("demo-db")) {
        const bool force = call.flags.contains(QStringLiteral("force"));
        if (call.options.contains(QStringLiteral("connection"))) {
            expectPositional(call, 0, QStringLiteral("--connection TEXTO [--force]"));
            fillDemoDatabase(call.option(QStringLiteral("connection")), force);
            return printAnswer(io, true, false);
        }
        expectPositional(call, 1, QStringLiteral("PATH [--force] | --connection TEXTO [--force]"));
        createDemoDatabase(p[0], force);
        // The demo's parameters go where the package looks for them when this program (or
        // the demo host beside it) calls it. The database is made either way.
        QString problem;
        // Failing to write the parameters file is only a warning on err; the call still answers
        // the path with ExitAnswer.
        if (!writeDemoParametersFile(nullptr, &problem))
            io.err << "dividirconta: aviso: " << problem << '\n';
        return printAnswer(io, p[0], false);
    }
    if (c == QLatin1String("statements")) {
        expectPositional(call, 0, QStringLiteral("[--dialect mssql|sqlite|postgresql]"));
        static const QMap<QString, SqlDialect> dialects = {
            {QStringLiteral("mssql"), SqlDialect::MsSql},
            {QStringLiteral("sqlite"), SqlDialect::Sqlite},
            {QStringLiteral("postgresql"), SqlDialect::Postgres}};
        // Without --dialect, the texts are shown as sent to MsSql.
        const QString dialect =
            call.options.value(QStringLiteral("dialect"), QStringLiteral("mssql"));
        if (!dialects.contains(dialect))
            throw UsageError(QStringLiteral("dialeto desconhecido: %1").arg(dialect));
        io.json(statementsAsJson(dialects.value(dialect)));
        return ExitAnswer;
    }
    if (c == QLatin1String("demo")) {
        // Takes either no positional words, which lists the open comandas, or exactly three. Both
        // listings are plain text, not JSON.
        if (!p.isEmpty())
            expectPositional(call, 3, QStringLiteral("--db PATH [CDFILIAL NRVENDAREST NRCOMANDA]"));
        TrdmDividirConta& module = connectModule(call);
        if (p.isEmpty()) {
            io.out << demoListing(module.adcDividirConta);
            return ExitAnswer;
        }
        const auto comanda = findComanda(module.adcDividirConta, p[0], p[1], p[2]);
        if (!comanda) {
            reportError(io.err, QStringLiteral("comanda não encontrada: %1").arg(p.join(' ')));
            return ExitErrorAnswer;
        }
        io.out << comandaListing(*comanda);
        return ExitAnswer;
    }
    if (c == QLatin1String("show"))
        return showScreen(call, io);
    if (c == QLatin1String("items")) {
        expectPositional(call, 3, QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA"));
        TrdmDividirConta& module = connectModule(call);
        return printAnswer(io, module.getItProdVend(p[0], p[1], p[2]));
    }
    if (c == QLatin1String("positions")) {
        expectPositional(call, 2, QStringLiteral("--db PATH CDFILIAL COMANDAS"));
        // connectModule is called for its effect of connecting the data module before the free
        // function below runs, and its result is not used.
        connectModule(call);
        const QString answer = getNrPosMesa(p[0], p[1]);
        // An answer that looks like position numbers is printed as a result; any other text is
        // treated as an error.
        return printAnswer(io, answer, !isPositionNumber(answer));
    }
    if (c == QLatin1String("comanda")) {
        expectPositional(call, 3, QStringLiteral("--db PATH CDFILIAL CDLOJA DSCOMANDA"));
        connectModule(call);
        return printAnswer(io, getValComanda(p[0], p[1], p[2]));
    }
    if (c == QLatin1String("is-origin")) {
        expectPositional(call, 2, QStringLiteral("--db PATH CDFILIAL NRCOMANDA"));
        connectModule(call);
        return printAnswer(io, Vd_ComandaOrigem(p[0], p[1]));
    }
    // The presence of --mark picks the form that builds the packets from a comanda. Without it,
    // the packet-file branch below runs.
    if (c == QLatin1String("split-positions") && call.options.contains(QStringLiteral("mark"))) {
        expectPositional(call, 3,
                         QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mark ITENS "
                                        "--to POSIÇÕES"));
        // --to is checked before connecting, so a bad list fails without touching the database.
        // --mark is read only after the connection is made.
        const QStringList positions = listOption(call, QStringLiteral("to"));
        connectForSplit(call);
        return splitPositions(call, io, markedComandaItems(p[0], p[1], p[2], markOption(call)),
                              chosenPositions(positions));
    }
    if (c == QLatin1String("split-positions")) {
        expectPositional(call, 0,
                         QStringLiteral("--db PATH --items ITEMS.json --positions POSITIONS.json"));
        const QVariant items = packetArgument(call.required(QStringLiteral("items")));
        const QVariant positions = packetArgument(call.required(QStringLiteral("positions")));
        connectForSplit(call);
        return splitPositions(call, io, items, positions);
    }
    if (c == QLatin1String("split-comandas") && call.options.contains(QStringLiteral("mark"))) {
        expectPositional(call, 3,
                         QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mark ITENS "
                                        "--label DSCOMANDA (--to COMANDAS --store CDLOJA | "
                                        "--people N)"));
        const QString label = call.required(QStringLiteral("label"));
        const bool byPeople = call.options.contains(QStringLiteral("people"));
        // Exactly one of --people and --to must be given; both or neither are refused. --store is
        // required only with --to.
        if (byPeople == call.options.contains(QStringLiteral("to")))
            throw UsageError(QStringLiteral("split-comandas: use --to ou --people"));
        const int people = byPeople ? peopleOption(call) : 0;
        const QStringList labels =
            byPeople ? QStringList() : listOption(call, QStringLiteral("to"));
        const QString store = byPeople ? QString() : call.required(QStringLiteral("store"));
        connectForSplit(call);
        const QVariant items = markedComandaItems(p[0], p[1], p[2], markOption(call));
        const QVariant targets = byPeople ? peopleTargets(p[0], p[1], p[2], label, people)
                                          : pickedComandas(p[0], store, labels, label);
        return splitComandas(call, io, items, targets, label);
    }
    if (c == QLatin1String("split-comandas")) {
        expectPositional(
            call, 0,
            QStringLiteral(
                "--db PATH --items ITEMS.json --targets TARGETS.json --label DSCOMANDA"));
        // Both packet files are read before connecting, so an unreadable file is answered without
        // opening the database.
        const QVariant items = packetArgument(call.required(QStringLiteral("items")));
        const QVariant targets = packetArgument(call.required(QStringLiteral("targets")));
        const QString label = call.required(QStringLiteral("label"));
        connectForSplit(call);
        return splitComandas(call, io, items, targets, label);
    }
    if (c == QLatin1String("undo")) {
        expectPositional(
            call, 3,
            QStringLiteral("--db PATH --mode positions|comandas CDFILIAL NRVENDAREST NRCOMANDA"));
        const QString mode = call.required(QStringLiteral("mode"));
        if (mode != QLatin1String("positions") && mode != QLatin1String("comandas"))
            throw UsageError(
                QStringLiteral("modo desconhecido: %1 (positions ou comandas)").arg(mode));
        connectModule(call);
        // Starts as two empty values and is printed beside the answer as it stands after the undo
        // call.
        QVariantList holder{QVariant(), QVariant()};
        const QVariant answer = mode == QLatin1String("positions")
                                    ? setCancelaDivisao(p[0], p[1], p[2], holder)
                                    : setCancelaDivisaoCMD(p[0], p[1], p[2], holder);
        // An error text is made non-empty for the JSON, while the raw text still decides the exit
        // code and the err line.
        const QVariant shown =
            isErrorText(answer) ? QVariant(nonEmptyErrorText(answer.toString())) : answer;
        const QJsonObject result{{QStringLiteral("answer"), answerToJson(shown)},
                                 {QStringLiteral("holder"), answerToJson(holder)}};
        io.json(result);
        if (!isErrorText(answer))
            return ExitAnswer;
        reportError(io.err, answer.toString());
        return ExitErrorAnswer;
    }
    // Reached only by a name parseWords accepted that no branch above handles; help never gets
    // here because runCommandLine serves it first.
    throw UsageError(
        QStringLiteral("comando desconhecido: %1; comandos: %2").arg(c, commandNames()));
}

} // namespace

QString commandLineUsage()
{
    return generalUsage();
}

// --help, -h and --version count only as the sole word. Elsewhere, -h becomes a positional word.
int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() == 1 &&
        (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
        out << commandLineUsage();
        return ExitAnswer;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--version")) {
        out << "dividirconta " << DIVIDIRCONTA_VERSION << '\n';
        return ExitAnswer;
    }
    Output io{out, err};
    try {
        const Invocation call = parseWords(arguments);
        // Compact is set before anything is written, so error JSON written later in this call uses
        // it as well.
        if (call.flags.contains(QStringLiteral("compact")))
            io.format = QJsonDocument::Compact;
        if (call.command == QLatin1String("help")) {
            if (call.positional.isEmpty()) {
                out << commandLineUsage();
                return ExitAnswer;
            }
            // "help" takes zero or one positional word; an unknown name is a usage error that
            // lists the known commands.
            expectPositional(call, 1, QStringLiteral("[COMANDO]"));
            const CommandHelp* command = findCommandHelp(call.positional[0]);
            if (command == nullptr)
                throw UsageError(QStringLiteral("comando desconhecido: %1; comandos: %2")
                                     .arg(call.positional[0], commandNames()));
            out << commandUsage(*command);
            return ExitAnswer;
        }
        return runCommand(call, io);
    } catch (const HelpRequested& help) {
        out << commandUsage(help.command);
        return ExitAnswer;
    } catch (const UsageError& error) {
        err << "dividirconta: " << error.what() << '\n';
        return ExitUsage;
    } catch (const UnreadablePacket& error) {
        // The packet error is written both as a JSON string on out and as a line on err.
        const QString text = nonEmptyErrorText(QString::fromStdString(error.what()));
        io.json(text);
        reportError(err, text);
        return ExitErrorAnswer;
    } catch (const ModuleError& error) {
        // The database could not be reached, or a request typed by hand was refused before
        // the service was asked: answered like a service error text.
        io.json(nonEmptyErrorText(error.text()));
        reportError(err, error.text());
        return ExitErrorAnswer;
    } catch (const std::exception& error) {
        reportError(err, QString::fromUtf8(error.what()));
        return ExitErrorAnswer;
    }
}

} // namespace dc
