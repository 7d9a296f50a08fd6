#include "SqlDialect.h"

#include "DatabaseError.h"
#include "SqlText.h"
#include "platform/values/Decimal.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace dc {

QString dialectName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::MsSql:
        return QStringLiteral("SQL Server");
    case SqlDialect::Sqlite:
        return QStringLiteral("SQLite");
    case SqlDialect::Postgres:
        return QStringLiteral("PostgreSQL");
    }
    return QString();
}

namespace {

using sqltext::isWordChar;
using sqltext::skipOpaque;

qsizetype skipSpace(const QString& s, qsizetype i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

qsizetype wordEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    return i;
}

QString rewriteCalls(const QString& s, SqlDialect dialect);

// Matches "(VARCHAR[(n)], x)" after CONVERT at `i`. On success returns the replacement and
// sets `end` past the closing parenthesis.
QString rewriteConvert(const QString& s, qsizetype i, qsizetype& end, SqlDialect dialect)
{
    i = skipSpace(s, i);
    if (i >= s.size() || s[i] != QLatin1Char('('))
        return QString();
    i = skipSpace(s, i + 1);
    const qsizetype typeEnd = wordEnd(s, i);
    if (s.mid(i, typeEnd - i).compare(QLatin1String("VARCHAR"), Qt::CaseInsensitive) != 0)
        return QString();
    i = skipSpace(s, typeEnd);
    QString length = QStringLiteral("30"); // SQL Server's length for a bare VARCHAR here
    if (i < s.size() && s[i] == QLatin1Char('(')) {
        const qsizetype close = s.indexOf(QLatin1Char(')'), i);
        if (close < 0)
            return QString();
        bool ok = false;
        const int n = s.mid(i + 1, close - i - 1).trimmed().toInt(&ok);
        if (!ok || n <= 0)
            return QString();
        length = QString::number(n);
        i = skipSpace(s, close + 1);
    }
    if (i >= s.size() || s[i] != QLatin1Char(','))
        return QString();
    const qsizetype argStart = ++i;
    int depth = 0;
    while (i < s.size()) {
        const qsizetype opaque = skipOpaque(s, i);
        if (opaque >= 0) {
            i = opaque;
            continue;
        }
        if (s[i] == QLatin1Char('(')) {
            ++depth;
        } else if (s[i] == QLatin1Char(')')) {
            if (depth == 0)
                break;
            --depth;
        }
        ++i;
    }
    if (i >= s.size())
        return QString();
    const QString arg = s.mid(argStart, i - argStart).trimmed();
    if (arg.isEmpty())
        return QString();
    end = i + 1;
    return QStringLiteral("SUBSTR(CAST(%1 AS TEXT), 1, %2)")
        .arg(rewriteCalls(arg, dialect), length);
}

// SQLite: ISNULL( -> IFNULL( and the CONVERT above. PostgreSQL: only CONVERT, whose first
// argument is a type and so cannot be a function; ISNULL is one of the functions the
// connection makes sure the database has.
QString rewriteCalls(const QString& s, SqlDialect dialect)
{
    QString out;
    out.reserve(s.size() + 16);
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype opaque = skipOpaque(s, i);
        if (opaque >= 0) {
            out += QStringView(s).mid(i, opaque - i);
            i = opaque;
            continue;
        }
        if (!isWordChar(s[i])) {
            out += s[i++];
            continue;
        }
        const qsizetype end = wordEnd(s, i);
        const QStringView word = QStringView(s).mid(i, end - i);
        const qsizetype after = skipSpace(s, end);
        const bool call = after < s.size() && s[after] == QLatin1Char('(');
        const bool qualified = i > 0 && s[i - 1] == QLatin1Char('.'); // T.ISNULL is a column
        if (call && !qualified && dialect == SqlDialect::Sqlite &&
            word.compare(QLatin1String("ISNULL"), Qt::CaseInsensitive) == 0) {
            // Keep the writer's letter case: isnull -> ifnull, ISNULL -> IFNULL.
            out += word[0];
            out += word[1].isUpper() ? QLatin1Char('F') : QLatin1Char('f');
            out += word.mid(2);
            i = end;
            continue;
        }
        if (call && !qualified &&
            word.compare(QLatin1String("CONVERT"), Qt::CaseInsensitive) == 0) {
            qsizetype convertEnd = 0;
            const QString replacement = rewriteConvert(s, end, convertEnd, dialect);
            if (!replacement.isEmpty()) {
                out += replacement;
                i = convertEnd;
                continue;
            }
        }
        out += word;
        i = end;
    }
    return out;
}

void sqlRound(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const double value = sqlite3_value_double(argv[0]);
    const int places = std::clamp(sqlite3_value_int(argv[1]), -308, 308);
    const bool truncate = sqlite3_value_double(argv[2]) != 0.0;
    sqlite3_result_double(context, truncate ? truncateDecimalValue(value, places)
                                            : roundDecimalValue(value, places));
}

// Characters, not bytes: SQL Server positions count characters.
sqlite3_int64 utf8Length(std::string_view text)
{
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

size_t utf8Offset(std::string_view text, sqlite3_int64 characters)
{
    size_t i = 0;
    while (i < text.size() && characters > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --characters;
    }
    return i;
}

void sqlCharIndex(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const auto* needleText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view needle(needleText ? needleText : "", sqlite3_value_bytes(argv[0]));
    const auto* haystackText = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const std::string_view haystack(haystackText ? haystackText : "", sqlite3_value_bytes(argv[1]));
    if (!needleText || !haystackText) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    const size_t from = start > 1 ? utf8Offset(haystack, start - 1) : 0;
    const size_t found = needle.empty() ? std::string_view::npos : haystack.find(needle, from);
    sqlite3_result_int64(
        context, found == std::string_view::npos ? 0 : utf8Length(haystack.substr(0, found)) + 1);
}

void createFunction(sqlite3* handle, const char* name, int argc,
                    void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int rc =
        sqlite3_create_function_v2(handle, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

QString rewriteForDialect(const QString& mssqlText, SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::MsSql:
        return mssqlText;
    case SqlDialect::Sqlite:
    case SqlDialect::Postgres:
        return rewriteCalls(mssqlText, dialect);
    }
    throw DatabaseError(QStringLiteral("Dialeto %1 ainda não suportado").arg(dialectName(dialect)));
}

QStringList columnNamesAsWritten(const QStringList& columns, const QString& text)
{
    QStringList names;
    names.reserve(columns.size());
    for (const QString& column : columns) {
        QString spelled;
        for (qsizetype at = text.indexOf(column, 0, Qt::CaseInsensitive);
             at >= 0 && spelled.isEmpty(); at = text.indexOf(column, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + column.size();
            if ((at > 0 && isWordChar(text[at - 1])) ||
                (end < text.size() && isWordChar(text[end])))
                continue;
            spelled = text.mid(at, column.size());
        }
        names << (spelled.isEmpty() ? column.toUpper() : spelled);
    }
    return names;
}

void registerSqliteFunctions(sqlite3* handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Não há conexão SQLite onde registrar as funções"));
    // Only the 3-argument ROUND: SQLite keeps its own 1- and 2-argument forms.
    createFunction(handle, "ROUND", 3, sqlRound);
    createFunction(handle, "CHARINDEX", 2, sqlCharIndex);
    createFunction(handle, "CHARINDEX", 3, sqlCharIndex);
}

} // namespace dc
