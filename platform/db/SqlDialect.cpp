/*
 * Gives each SQL dialect a display name and recovers, from a statement's text, the spelling each
 * result column has there.
 */
#include "SqlDialect.h"

#include "SqlText.h"

#include <array>

namespace dc {

QString dialectName(SqlDialect dialect)
{
    static const std::array<const char*, 3> names = {"SQL Server", "SQLite", "PostgreSQL"};
    return QString::fromLatin1(names.at(static_cast<size_t>(dialect)));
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
            // Only a whole-word hit counts: "VRTOTAL" inside "VRTOTAL2" or "XVRTOTAL" is skipped
            // and the search resumes one position later; the first whole-word hit wins.
            if ((at > 0 && sqltext::isWordChar(text[at - 1])) ||
                (end < text.size() && sqltext::isWordChar(text[end])))
                continue;
            spelled = text.mid(at, column.size());
        }
        names << (spelled.isEmpty() ? column.toUpper() : spelled);
    }
    return names;
}

} // namespace dc
