/*
 * Converts service answers into JSON values, and JSON values into text. answerToJson recurses
 * through variant lists, so a list of packets keeps its shape; jsonText trims the newline an
 * indented document ends with.
 */
#include "host/JsonAnswer.h"

#include "shared/DataPacket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

namespace dc {

QJsonValue answerToJson(const QVariant& answer)
{
    // Tested first, so a null variant of any type becomes null rather than an empty string.
    if (!answer.isValid() || answer.isNull())
        return QJsonValue::Null;
    if (DataPacket::isPacket(answer))
        return QJsonDocument::fromJson(DataPacket::fromVariant(answer).toJson()).object();
    if (answer.typeId() == QMetaType::QVariantList) {
        QJsonArray array;
        for (const QVariant& element : answer.toList())
            array.append(answerToJson(element));
        return array;
    }
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool();
    // Numbers and every other type fall through to their text form: a double 3.5 becomes the
    // string "3.5".
    return answer.toString();
}

QByteArray jsonText(const QJsonValue& value, QJsonDocument::JsonFormat format)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format).trimmed();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format).trimmed();
    // Scalars have no document of their own: write them as the only element of an array.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the enclosing brackets: [true] becomes true and ["x"] becomes "x".
    return text.mid(1, text.size() - 2);
}

} // namespace dc
