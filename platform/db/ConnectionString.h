#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace dc {

// An ADO-style connection string: "Provider=SQLite;Data Source=/var/pdv/sale.db".
// Keys are matched without regard to case; values may be quoted with "..." or '...'.
class ConnectionString
{
public:
    static constexpr auto DefaultProvider = "SQLOLEDB.1";

    ConnectionString() = default;
    static ConnectionString parse(const QString& text); // throws DatabaseError when malformed

    QString provider() const; // empty when the text names none
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    // The value of the first of `keys` the text holds ("Data Source", "Server", ...); empty when
    // none.
    QString firstValue(std::initializer_list<const char*> keys) const;
    QString password() const; // Password or PWD
    // Busy Timeout in milliseconds (5000 when not given): how long a statement waits for rows
    // another terminal holds. Throws DatabaseError when it is not a number of 0 or more.
    int busyTimeoutMs() const;
    // Connect Timeout in seconds (10 when not given); throws as busyTimeoutMs does.
    int connectTimeoutSeconds() const;
    // The text with passwords replaced by "***" (maskPasswords): safe to put in an error or a
    // log.
    QString masked() const;
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QMap<QString, QString> m_values; // upper-cased key -> value
};

// The one rule that keeps passwords out of error texts and logs. Replaces with "***" the value
// of every password setting in `text`: a key that is Pwd or ends in Password, in any letter
// case, then '='; the value quoted with "...", '...' or {...} (the quotes stay), or bare up to
// ';', the end of the line, or the quote or parenthesis that closes a connection string quoted
// in the message.
// Each of `knownPasswords` of four characters or more is also hidden where a driver echoes it
// as a word of its own; never inside a longer word or number, so "1002" stays "1002" whatever
// the password. Nothing else in the text changes.
QString maskPasswords(const QString& text, const QStringList& knownPasswords = {});

} // namespace dc
