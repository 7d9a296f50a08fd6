/*
 * Looks up messages in the "key|text" table. Msg and contains share one front-to-back scan, so the
 * first matching line decides both.
 */
#include "platform/hostlib/Messages.h"

#include <optional>

namespace dc {

namespace {

std::optional<QString> findText(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const qsizetype separator = line.indexOf(QLatin1Char('|'));
        if (separator < 0)
            continue;
        // The compare is exact and case-sensitive: with key "A", the line "A|b|c" yields "b|c".
        if (QStringView(line).left(separator) == key)
            return line.mid(separator + 1);
    }
    return std::nullopt;
}

} // namespace

QString TMessages::Msg(const QString& key) const
{
    return findText(Messages, key).value_or(QString());
}

bool TMessages::contains(const QString& key) const
{
    return findText(Messages, key).has_value();
}

} // namespace dc
