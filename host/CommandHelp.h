#pragma once

#include <QString>
#include <QStringList>

namespace dc {

// What one command of `dividirconta` takes and how it is used: the source of its help text
// and of the check that refuses an option the command does not know.
struct CommandHelp
{
    QString name;
    QString purpose;
    QStringList usage;   // the words after the command's name, one line per form
    QString example;     // one call, whole
    QStringList options; // options that take a value
    QStringList flags;   // options without a value
};

// Every command, in the order the general help lists them.
const QList<CommandHelp>& commandHelps();
// The command named `name`, or nullptr.
const CommandHelp* findCommandHelp(const QString& name);
// Options every command takes.
const QStringList& commonFlags();

// The general help: every command's forms, then the notes that hold for all.
QString generalUsage();
// One command's help: its forms, what it does, its options and one example.
QString commandUsage(const CommandHelp& command);
// "--db, --connection, ..." for a refused option.
QString validOptionsText(const CommandHelp& command);

} // namespace dc
