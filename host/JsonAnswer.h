#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

namespace dc {

// A service answer as JSON: a data packet as its JSON object, a text as a string, a
// boolean as true/false, an array element by element, an empty variant as null.
QJsonValue answerToJson(const QVariant& answer);
// Any JSON value as text, a string or a boolean at top level included; indented, or on one
// line with QJsonDocument::Compact.
QByteArray jsonText(const QJsonValue& value,
                    QJsonDocument::JsonFormat format = QJsonDocument::Indented);

} // namespace dc
