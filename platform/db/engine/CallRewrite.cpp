#include "CallRewrite.h"

#include "platform/db/SqlText.h"

namespace dc {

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

QString rewriteCalls(const QString& s, bool ifNull);

// Matches "(VARCHAR[(n)], x)" after CONVERT at `i`. On success returns the replacement and
// sets `end` past the closing parenthesis.
QString rewriteConvert(const QString& s, qsizetype i, qsizetype& end, bool ifNull)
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
    return QStringLiteral("SUBSTR(CAST(%1 AS TEXT), 1, %2)").arg(rewriteCalls(arg, ifNull), length);
}

// SQLite: ISNULL( -> IFNULL( and the CONVERT above. PostgreSQL: only CONVERT, whose first
// argument is a type and so cannot be a function; ISNULL is one of the functions the
// connection makes sure the database has.
QString rewriteCalls(const QString& s, bool ifNull)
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
        if (call && !qualified && ifNull &&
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
            const QString replacement = rewriteConvert(s, end, convertEnd, ifNull);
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

} // namespace

QString rewriteSqlServerCalls(const QString& text, bool ifNull)
{
    return rewriteCalls(text, ifNull);
}

} // namespace dc
