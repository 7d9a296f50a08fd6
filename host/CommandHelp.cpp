/*
 * Holds the fixed table of every dividirconta command and builds the help texts from it. makeHelps
 * runs once, on the first call to commandHelps, and its list lives in a function-local static.
 * Pointers and references that findCommandHelp and commandHelps hand out therefore stay valid for
 * the whole run. generalUsage prints every usage form of every entry, and commandUsage prints one
 * entry with its forms, purpose, options and example. validOptionsText joins an entry's value
 * options, its flags and the common flags in that order, the same lists the command-line parser
 * accepts.
 */
#include "host/CommandHelp.h"

namespace dc {

namespace {

// The demo database path and the CDFILIAL NRVENDAREST NRCOMANDA triple appear only inside example
// lines.
const QString Demo = QStringLiteral("build/demo/dividirconta-demo.db");
const QString DemoComanda = QStringLiteral("0001 0000000001 0000000101");

QString example(const QString& words)
{
    return QStringLiteral("dividirconta ") + words;
}

QList<CommandHelp> makeHelps()
{
    // Commands that reach a database take both "db" and "connection" as options with a value.
    const QStringList database{QStringLiteral("db"), QStringLiteral("connection")};
    // Each entry fills CommandHelp in field order: name, purpose, usage forms, example, value
    // options, flags. Its position here is the order general help prints it in.
    return {
        {QStringLiteral("demo-db"),
         QStringLiteral("cria o banco de demonstração (SQLite) e grava o PARAMETROSPIM.CDS da "
                        "demonstração ao lado do programa; com --connection, preenche o banco "
                        "da conexão"),
         {QStringLiteral("PATH [--force]"), QStringLiteral("--connection TEXTO [--force]")},
         example(QStringLiteral("demo-db /tmp/demo.db --force")),
         {QStringLiteral("connection")},
         {QStringLiteral("force")}},
        {QStringLiteral("demo"),
         QStringLiteral("lista as comandas abertas, ou uma comanda com seus itens e total"),
         {QStringLiteral("--db PATH [CDFILIAL NRVENDAREST NRCOMANDA]")},
         example(QStringLiteral("demo --db %1 %2").arg(Demo, DemoComanda)),
         database,
         {}},
        {QStringLiteral("items"),
         QStringLiteral("os itens da comanda, como a consulta de itens os entrega à tela"),
         {QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA")},
         example(QStringLiteral("items --db %1 %2").arg(Demo, DemoComanda)),
         database,
         {}},
        {QStringLiteral("positions"),
         QStringLiteral("a maior posição de mesa usada pelas comandas (números separados por "
                        "vírgula)"),
         {QStringLiteral("--db PATH CDFILIAL COMANDAS")},
         example(QStringLiteral("positions --db %1 0001 0000000101").arg(Demo)),
         database,
         {}},
        {QStringLiteral("comanda"),
         QStringLiteral("a comanda aberta com um rótulo na loja, como o seletor de comandas "
                        "a procura"),
         {QStringLiteral("--db PATH CDFILIAL CDLOJA DSCOMANDA")},
         example(QStringLiteral("comanda --db %1 0001 01 0000000012").arg(Demo)),
         database,
         {}},
        {QStringLiteral("is-origin"),
         QStringLiteral("se a comanda deu partes de uma divisão em comandas"),
         {QStringLiteral("--db PATH CDFILIAL NRCOMANDA")},
         example(QStringLiteral("is-origin --db %1 0001 0000000101").arg(Demo)),
         database,
         {}},
        {QStringLiteral("statements"),
         QStringLiteral("os textos SQL do catálogo, como cada banco os recebe"),
         {QStringLiteral("[--dialect mssql|sqlite|postgresql]")},
         example(QStringLiteral("statements --dialect sqlite")),
         {QStringLiteral("dialect")},
         {}},
        {QStringLiteral("split-positions"),
         QStringLiteral("divide os itens marcados entre posições da mesa"),
         {QStringLiteral("--db PATH --items ITEMS.json --positions POSITIONS.json"),
          QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mark 000001,000002 "
                         "--to 01,02")},
         example(QStringLiteral("split-positions --db %1 %2 --mark 1,2 --to 01,02")
                     .arg(Demo, DemoComanda)),
         database + QStringList{QStringLiteral("items"), QStringLiteral("positions"),
                                QStringLiteral("mark"), QStringLiteral("to")},
         {}},
        {QStringLiteral("split-comandas"),
         QStringLiteral("divide os itens marcados em outras comandas, ou entre N pessoas na "
                        "própria comanda"),
         {QStringLiteral("--db PATH --items ITEMS.json --targets TARGETS.json --label DSCOMANDA"),
          QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mark ITENS --label DSCOMANDA "
                         "(--to COMANDA,COMANDA --store CDLOJA | --people N)")},
         example(QStringLiteral("split-comandas --db %1 %2 --mark 1 --label 0000000012 "
                                "--people 3")
                     .arg(Demo, DemoComanda)),
         database + QStringList{QStringLiteral("items"), QStringLiteral("targets"),
                                QStringLiteral("label"), QStringLiteral("mark"),
                                QStringLiteral("to"), QStringLiteral("store"),
                                QStringLiteral("people")},
         {}},
        {QStringLiteral("undo"),
         QStringLiteral("desfaz as divisões da comanda (positions: entre posições; comandas: "
                        "em comandas)"),
         {QStringLiteral("--db PATH --mode positions|comandas CDFILIAL NRVENDAREST NRCOMANDA")},
         example(QStringLiteral("undo --db %1 --mode positions %2").arg(Demo, DemoComanda)),
         database + QStringList{QStringLiteral("mode")},
         {}},
        {QStringLiteral("show"),
         QStringLiteral("abre a tela Dividir Conta pelo pacote Pkg_Vok00110 (1 comandas, "
                        "2 posições); responde true (0) ou false (1); precisa de uma tela"),
         {QStringLiteral("--db PATH CDFILIAL NRVENDAREST NRCOMANDA --mode 1|2")},
         example(QStringLiteral("show --db %1 %2 --mode 2").arg(Demo, DemoComanda)),
         database + QStringList{QStringLiteral("mode")},
         {}},
        {QStringLiteral("help"),
         QStringLiteral("o uso de todos os comandos, ou de um"),
         {QStringLiteral("[COMANDO]")},
         example(QStringLiteral("help split-comandas")),
         {},
         {}},
    };
}

} // namespace

// The list is built on first use and kept for the program's life, which is what lets callers hold
// references into it.
const QList<CommandHelp>& commandHelps()
{
    static const QList<CommandHelp> helps = makeHelps();
    return helps;
}

// Linear, case-sensitive exact match on the name. A hit is the address of the entry inside the
// static list.
const CommandHelp* findCommandHelp(const QString& name)
{
    for (const CommandHelp& help : commandHelps())
        if (help.name == name)
            return &help;
    return nullptr;
}

// Flags every command accepts in addition to its own.
const QStringList& commonFlags()
{
    static const QStringList flags{QStringLiteral("compact"), QStringLiteral("help")};
    return flags;
}

// One line per usage form, so demo-db, split-positions and split-comandas, which have two forms
// each, appear twice.
QString generalUsage()
{
    QString text = QStringLiteral("uso: dividirconta COMANDO [opções]\n");
    for (const CommandHelp& command : commandHelps())
        for (const QString& form : command.usage)
            text += QStringLiteral("  %1 %2\n").arg(command.name, form);
    text += QStringLiteral(
        "Em lugar de --db PATH, --connection \"Provider=...;Data Source=...\".\n"
        "Arquivos de pacote: JSON {\"fields\":[...],\"rows\":[...]}; '-' lê a entrada padrão.\n"
        "Respostas em JSON; --compact escreve cada resposta em uma linha.\n"
        "Saída: 0 resposta, 1 texto de erro, 2 uso incorreto, 3 divisão gravada mas a comanda "
        "não pôde ser lida de novo.\n"
        "dividirconta help COMANDO (ou COMANDO --help) mostra um comando com um exemplo.\n");
    return text;
}

// For undo this gives "--db, --connection, --mode, --compact, --help": value options first, then
// the command's flags, then the common flags.
QString validOptionsText(const CommandHelp& command)
{
    QStringList names;
    for (const QString& option : command.options + command.flags + commonFlags())
        names << QStringLiteral("--") + option;
    return names.join(QStringLiteral(", "));
}

// Only the first form gets the "uso:" prefix; later forms get four spaces so the lines stay
// aligned under it.
QString commandUsage(const CommandHelp& command)
{
    QString text;
    for (int i = 0; i < command.usage.size(); ++i)
        text += QStringLiteral("%1 dividirconta %2 %3\n")
                    .arg(i == 0 ? QStringLiteral("uso:") : QStringLiteral("    "), command.name,
                         command.usage[i]);
    text += command.purpose + QLatin1Char('\n');
    text += QStringLiteral("opções: %1\n").arg(validOptionsText(command));
    text += QStringLiteral("exemplo:\n  %1\n").arg(command.example);
    return text;
}

} // namespace dc
