#include "ConnectionString.h"

#include "DatabaseError.h"

namespace dc {

namespace {

QString normalKey(const QString& key)
{
    return key.simplified().toUpper();
}

bool isSecretKey(const QString& normalizedKey)
{
    return normalizedKey == QLatin1String("PWD") ||
           normalizedKey.contains(QLatin1String("PASSWORD"));
}

// Never echoes the text: a malformed string may well hold a password.
[[noreturn]] void malformed(int segment, const char* reason)
{
    throw DatabaseError(QStringLiteral("Invalid connection string (part %1): %2")
                            .arg(segment)
                            .arg(QLatin1String(reason)));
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
                malformed(segment, "expected Key=Value");
            ++i; // empty segment
            continue;
        }
        if (key.isEmpty())
            malformed(segment, "missing key before '='");
        ++i; // '='
        while (i < n && text[i].isSpace())
            ++i;

        QString value;
        qsizetype valueStart = i;
        qsizetype valueLength = 0;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            valueStart = i;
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
                malformed(segment, "unterminated quoted value");
            valueLength = i - valueStart;
            ++i; // closing quote
            while (i < n && text[i].isSpace())
                ++i;
            if (i < n && text[i] != QLatin1Char(';'))
                malformed(segment, "text after a quoted value");
        } else {
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            value = text.mid(valueStart, i - valueStart).trimmed();
            valueLength = value.size();
        }
        ++i; // ';'

        const QString normalized = normalKey(key);
        result.m_values.insert(normalized, value); // a repeated key: the last one wins
        if (isSecretKey(normalized) && valueLength > 0)
            result.m_secrets.append({valueStart, valueLength});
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

QString ConnectionString::masked() const
{
    QString out = m_text;
    // Spans were recorded left to right; replacing from the right keeps the others valid.
    for (auto it = m_secrets.crbegin(); it != m_secrets.crend(); ++it)
        out.replace(it->start, it->length, QStringLiteral("***"));
    return out;
}

} // namespace dc
