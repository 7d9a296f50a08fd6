#pragma once

#include <QList>
#include <QMap>
#include <QString>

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
    // The text with passwords replaced by "***": safe to put in an error or a log.
    QString masked() const;
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QMap<QString, QString> m_values; // upper-cased key -> value
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QList<Span> m_secrets; // where password values sit in m_text, for masked()
};

} // namespace dc
