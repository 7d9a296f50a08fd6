#pragma once

#include <QString>
#include <QStringList>

namespace dc {

// The host's message table. Each line is "key|text": the key is everything before the first
// '|' (it may hold control characters such as 0x1F), the text everything after it (it may
// hold further '|'). Lines without a '|' hold no message and are skipped.
class TMessages
{
public:
    QStringList Messages;

    // The text stored under exactly `key`, the first such line winning. A key the table does
    // not hold gives an empty text rather than an error, so a missing translation shows as a
    // blank message instead of stopping the operation; callers that must tell the two apart
    // check contains().
    QString Msg(const QString& key) const;
    bool contains(const QString& key) const;
};

} // namespace dc
