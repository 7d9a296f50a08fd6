// The in-memory table's filter parser: any text either compiles or is refused with a
// TableError; a compiled filter answers for any row; a value quoted for a filter matches
// exactly itself.

#include "FuzzCheck.h"
#include "shared/MemoryTable.h"
#include "shared/RowFilter.h"

#include <cstddef>
#include <cstdint>

namespace {

const dc::FieldList& fields()
{
    static const dc::FieldList list{dc::FieldDef::text(QStringLiteral("IDCHECK"), 1),
                                    dc::FieldDef::text(QStringLiteral("NRSEQPRODCOM"), 3),
                                    dc::FieldDef::number(QStringLiteral("QTPRODCOMVEN"))};
    return list;
}

const QHash<QString, int>& columns()
{
    static const QHash<QString, int> map{{QStringLiteral("IDCHECK"), 0},
                                         {QStringLiteral("NRSEQPRODCOM"), 1},
                                         {QStringLiteral("QTPRODCOMVEN"), 2}};
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QVariantList rows[] = {
        {QStringLiteral("S"), QString(), 1.5},
        {QVariant(), QStringLiteral("001"), QVariant()},
        {text, text, 0.0},
    };
    try {
        const dc::RowFilter filter = dc::RowFilter::compile(text, columns());
        for (const QVariantList& row : rows)
            (void)filter.matches(fields(), row);
    } catch (const dc::TableError&) {
    }

    // The input as a value: quoted, it must find exactly the rows that hold it.
    const dc::RowFilter equal = dc::RowFilter::compile(
        QStringLiteral("NRSEQPRODCOM = ") + dc::RowFilter::quoted(text), columns());
    const dc::RowFilter different = dc::RowFilter::compile(
        QStringLiteral("IDCHECK <> ") + dc::RowFilter::quoted(text) +
            QStringLiteral(" and NRSEQPRODCOM = ") + dc::RowFilter::quoted(text),
        columns());
    DC_FUZZ_CHECK(equal.matches(fields(), rows[2]));
    DC_FUZZ_CHECK(!different.matches(fields(), rows[2]));
    DC_FUZZ_CHECK(equal.matches(fields(), rows[1]) == (text == QLatin1String("001")));
    return 0;
}
