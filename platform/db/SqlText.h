#pragma once

#include <QString>

// Lexical helpers shared by the dialect rewrite and the placeholder parser: both must leave
// string literals, quoted names and comments untouched.
namespace dc::sqltext {

inline bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
           c == QLatin1Char('#') || c == QLatin1Char('$');
}

// Index just past a quoted run starting at `i` (the opening character), or the end.
inline qsizetype skipQuoted(const QString& s, qsizetype i, QChar close)
{
    const qsizetype end = s.indexOf(close, i + 1);
    return end < 0 ? s.size() : end + 1;
}

// Index just past a literal, quoted name or comment starting at `i`, or -1 when none starts.
inline qsizetype skipOpaque(const QString& s, qsizetype i)
{
    const QChar c = s[i];
    if (c == QLatin1Char('\''))
        return skipQuoted(s, i,
                          QLatin1Char('\'')); // '' inside is two adjacent literals: same result
    if (c == QLatin1Char('"'))
        return skipQuoted(s, i, QLatin1Char('"'));
    if (c == QLatin1Char('['))
        return skipQuoted(s, i, QLatin1Char(']'));
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return -1;
}

} // namespace dc::sqltext
