/*
 * Resolves which database a program connects to and opens it. The running program's file name
 * picks a key code, and _GetStringConexPim asks connectionStringHook for that code's string. The
 * hook's fallback, connectionStringFromSettings, tries the environment, then the settings file
 * beside the program, then the embedded SQLite database in the program folder. TryConnect and
 * SetADODBSession only hand over to Connection.
 */
#include "platform/hostlib/ConnectionConfig.h"

#include "platform/db/Connection.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/ProgramInfo.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace dc {

namespace {

QString fromEnvironment(const QString& code)
{
    // For code "212" the variable read is DIVIDIRCONTA_CONEXAO_212. qEnvironmentVariable gives an
    // empty text for both an unset and an empty variable, so either one falls through to the file.
    QString name = QStringLiteral("DIVIDIRCONTA_CONEXAO");
    if (!code.isEmpty())
        name += QLatin1Char('_') + code;
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString fromFile(const QString& filePath, const QString& code)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The file has no key for the empty code, so it is looked up as "default", and the
    // case-insensitive compare below also matches "DEFAULT=".
    const QString wanted = code.isEmpty() ? QStringLiteral("default") : code;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The split is at the first '=', so the value keeps its own '=' signs:
        // "212=Provider=SQLite;Data Source=x" gives key "212" and value "Provider=SQLite;Data
        // Source=x".
        const qsizetype separator = trimmed.indexOf(QLatin1Char('='));
        if (separator < 0)
            continue;
        if (trimmed.left(separator).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QString value = trimmed.mid(separator + 1).trimmed();
        // An empty value does not end the search, so a later line for the same code can still
        // supply the string.
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString embeddedDatabase()
{
    QString path = QDir(programFolder()).filePath(QStringLiteral("dividirconta.db"));
    // A ';' in the folder would end the value early; the parser accepts a quoted value.
    if (path.contains(QLatin1Char(';')))
        path = QLatin1Char('"') + path + QLatin1Char('"');
    return QStringLiteral("Provider=SQLite;Data Source=") + path;
}

} // namespace

QString connectionKeyForProgram(const QString& programFilePath)
{
    // When neither separator is present both searches give -1, and mid(0) takes the whole text;
    // "C:\\bin/klt.exe" gives "KLT.EXE".
    const qsizetype lastSeparator = std::max(programFilePath.lastIndexOf(QLatin1Char('/')),
                                             programFilePath.lastIndexOf(QLatin1Char('\\')));
    const QString fileName = programFilePath.mid(lastSeparator + 1).toUpper();
    if (fileName == QLatin1String("KLT.EXE") || fileName == QLatin1String("WEM.EXE"))
        return QStringLiteral("212");
    return QString();
}

QString _GetStringConexPim(const QString& code) // NOLINT(bugprone-reserved-identifier)
{
    return connectionStringHook(code);
}

QString connectionStringFromSettings(const QString& code)
{
    QString text = fromEnvironment(code);
    if (text.isEmpty())
        text = fromFile(QDir(programFolder()).filePath(QLatin1String(ConnectionFileName)), code);
    if (text.isEmpty())
        text = embeddedDatabase();
    return text;
}

void TryConnect(Connection& connection)
{
    // Opening applies the session settings; the module's after-connect step calls
    // SetADODBSession as well, which then has nothing left to send.
    connection.open();
}

void SetADODBSession(Connection& connection)
{
    connection.applySessionSettings();
}

} // namespace dc
