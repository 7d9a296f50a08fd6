#pragma once

#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

#include <QVariantMap>

namespace dc::testing {

// A packet as the items lookup delivers it; fields left out of a row are null.
inline DataPacket deliveredItems(const QList<QVariantMap>& rows)
{
    const FieldList fields = itemRowDeliveredFields();
    QList<QVariantList> cells;
    for (const QVariantMap& row : rows) {
        QVariantList values;
        for (const FieldDef& f : fields)
            values.append(row.value(f.name));
        cells.append(values);
    }
    return DataPacket(fields, cells);
}

} // namespace dc::testing
