#include "ConnectionString.h"

#include "DatabaseError.h"

#include <QRegularExpression>

namespace dc {

namespace {

QString normalKey(const QString& key)
{
    return key.simplified().toUpper();
}

struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
};

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A character that may open a connection string quoted in a message, and the one that closes it.
QChar closerOf(QChar c)
{
    if (c == QLatin1Char('('))
        return QLatin1Char(')');
    return isQuote(c) ? c : QChar();
}

// Connection strings quoted in a message: from a quote or parenthesis whose text starts with a
// setting ("'Provider=SQLOLEDB.1;Password=x'", "(Pwd=x)") to the character that closes it. An
// apostrophe inside a word ("can't") opens nothing.
QList<Span> quotedConnectionStrings(const QString& text)
{
    static const QRegularExpression settingStart(
        QStringLiteral(R"(\G\s*[A-Za-z][A-Za-z0-9 _.:-]*=)"));
    QList<Span> spans;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar closer = closerOf(text[i]);
        if (closer.isNull() || (i > 0 && isWordChar(text[i - 1])))
            continue;
        if (!settingStart.match(text, i + 1).hasMatch())
            continue;
        // Like a quoted value, a quoted string ends with its line at the latest.
        qsizetype end = i + 1;
        while (end < text.size() && text[end] != closer && !isLineEnd(text[end]))
            ++end;
        spans.append({i + 1, end - i - 1});
        i = end;
    }
    return spans;
}

// Where the value that starts at `start` ends: a quoted value at its closing quote (a doubled
// one stands for itself), a braced one at '}' ("}}" stands for '}'), a bare one at ';', the end
// of the line or `limit`, without the blanks before it. Only the inside of quotes is a value.
Span passwordValue(const QString& text, qsizetype start, qsizetype limit)
{
    if (start >= limit)
        return {start, 0};
    const QChar first = text[start];
    if (isQuote(first) || first == QLatin1Char('{')) {
        const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
        qsizetype i = start + 1;
        while (i < text.size() && !isLineEnd(text[i])) {
            if (text[i] == close) {
                if (i + 1 < text.size() && text[i + 1] == close) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        return {start + 1, i - start - 1};
    }
    qsizetype end = start;
    while (end < limit && text[end] != QLatin1Char(';') && !isLineEnd(text[end]))
        ++end;
    while (end > start && text[end - 1].isSpace())
        --end;
    return {start, end - start};
}

QList<Span> passwordSettingValues(const QString& text)
{
    static const QRegularExpression passwordKey(
        QStringLiteral(R"((?<![A-Za-z0-9_])(?:[A-Za-z_]*password|pwd)[ \t]*=[ \t]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<Span> quoted = quotedConnectionStrings(text);
    QList<Span> values;
    qsizetype resumeAt = 0;
    QRegularExpressionMatchIterator it = passwordKey.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch key = it.next();
        if (key.capturedStart() < resumeAt)
            continue; // the key text lies inside a value already hidden
        qsizetype limit = text.size();
        for (const Span& span : quoted) {
            if (key.capturedStart() >= span.start && key.capturedStart() < span.start + span.length)
                limit = span.start + span.length;
        }
        // A value that starts where the quoted string seems to end starts with its own quote:
        // that quote opens the password, it does not close the string.
        if (key.capturedEnd() >= limit)
            limit = text.size();
        const Span value = passwordValue(text, key.capturedEnd(), limit);
        if (value.length > 0) {
            values.append(value);
            resumeAt = value.start + value.length;
        }
    }
    return values;
}

// Occurrences of `password` with no letter, digit or '_' right before or after them.
QList<Span> standaloneOccurrences(const QString& text, const QString& password)
{
    QList<Span> found;
    for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, at + 1)) {
        const qsizetype end = at + password.size();
        if ((at > 0 && isWordChar(text[at - 1])) || (end < text.size() && isWordChar(text[end])))
            continue;
        found.append({at, password.size()});
        at = end - 1;
    }
    return found;
}

// Shorter passwords would be found in ordinary words and numbers.
constexpr qsizetype ShortestEchoedPassword = 4;

// Never echoes the text: a malformed string may well hold a password.
[[noreturn]] void malformed(int segment, const char* reason)
{
    throw DatabaseError(QStringLiteral("Texto de conexão inválido (parte %1): %2")
                            .arg(segment)
                            .arg(QString::fromUtf8(reason)));
}

} // namespace

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    result.m_text = text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int segment = 0;
    while (i < n) {
        ++segment;
        const qsizetype segmentStart = i;
        // Key: up to '=' or the end of the segment.
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';'))
            ++i;
        const QString key = text.mid(segmentStart, i - segmentStart).trimmed();
        if (i >= n || text[i] == QLatin1Char(';')) {
            if (!key.isEmpty())
                malformed(segment, "esperava Chave=Valor");
            ++i; // empty segment
            continue;
        }
        if (key.isEmpty())
            malformed(segment, "falta a chave antes de '='");
        ++i; // '='
        while (i < n && text[i].isSpace())
            ++i;

        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) { // doubled quote stands for itself
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                malformed(segment, "valor entre aspas sem fim");
            ++i; // closing quote
            while (i < n && text[i].isSpace())
                ++i;
            if (i < n && text[i] != QLatin1Char(';'))
                malformed(segment, "texto depois de um valor entre aspas");
        } else {
            const qsizetype valueStart = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            value = text.mid(valueStart, i - valueStart).trimmed();
        }
        ++i; // ';'

        result.m_values.insert(normalKey(key), value); // a repeated key: the last one wins
    }
    return result;
}

QString ConnectionString::provider() const
{
    return value(QStringLiteral("Provider"));
}

QString ConnectionString::value(const QString& key) const
{
    return m_values.value(normalKey(key));
}

bool ConnectionString::contains(const QString& key) const
{
    return m_values.contains(normalKey(key));
}

QString ConnectionString::firstValue(std::initializer_list<const char*> keys) const
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (contains(name))
            return value(name);
    }
    return QString();
}

QString ConnectionString::password() const
{
    return firstValue({"Password", "PWD"});
}

namespace {

int wholeNumberSetting(const ConnectionString& settings, const char* key, int fallback,
                       const char* unit)
{
    const QString name = QString::fromLatin1(key);
    if (!settings.contains(name))
        return fallback;
    bool ok = false;
    const int value = settings.value(name).trimmed().toInt(&ok);
    if (!ok || value < 0) {
        throw DatabaseError(
            QStringLiteral("%1 deve ser um número de %2").arg(name, QString::fromUtf8(unit)));
    }
    return value;
}

} // namespace

int ConnectionString::busyTimeoutMs() const
{
    return wholeNumberSetting(*this, "Busy Timeout", 5000, "milissegundos");
}

int ConnectionString::connectTimeoutSeconds() const
{
    return wholeNumberSetting(*this, "Connect Timeout", 10, "segundos");
}

QString ConnectionString::masked() const
{
    return maskPasswords(m_text);
}

QString maskPasswords(const QString& text, const QStringList& knownPasswords)
{
    QString out = text;
    // Replacing from the right keeps the spans found further left valid.
    const QList<Span> values = passwordSettingValues(out);
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        out.replace(it->start, it->length, QStringLiteral("***"));
    for (const QString& password : knownPasswords) {
        if (password.size() < ShortestEchoedPassword)
            continue;
        const QList<Span> echoes = standaloneOccurrences(out, password);
        for (auto it = echoes.crbegin(); it != echoes.crend(); ++it)
            out.replace(it->start, it->length, QStringLiteral("***"));
    }
    return out;
}

} // namespace dc
