#pragma once

#include "shared/DataPacket.h"

#include <QString>
#include <QVariantMap>

namespace dc::test {

// One item row of a comanda, for every test that needs items: as a row of the sale database
// (itemInsert) or as the items lookup delivers it (deliveredItems).
struct ItemSpec
{
    QString number;
    double quantity = 1;
    double price = 0;
    double discount = 0;
    double surcharge = 0;
    QString position = QStringLiteral("01");
    QString product = QStringLiteral("0000000001");
};

// Inserts one ordinary item row (IDDIVIDECONTA "N") into a comanda of branch 0001.
QString itemInsert(const QString& sale, const QString& comanda, const ItemSpec& item);

// A packet as the items lookup delivers it; fields left out of a row are null.
DataPacket deliveredItems(const QList<QVariantMap>& rows);

} // namespace dc::test
