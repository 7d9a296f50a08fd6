#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dc {
class Connection;
}

namespace dc::test {

// One item of the sale as it was written, to which every later state must add up.
struct LedgerItem
{
    QString number;
    double quantity = 0;
    double discount = 0;
    double surcharge = 0;
    QStringList components; // its ITCOMANDAEST rows past the keys, sorted
    QStringList products;   // CDPRODUTO of those rows, sorted
};

// The sale the reliability tests split and undo from other processes: branch 0001, comanda
// 0000000101 (label 0000000012) of sale 0000000001 holding the items, and comanda 0000000201
// (label 0000000021) of sale 0000000002, empty, to receive shares.
class SaleLedger
{
public:
    static constexpr auto Branch = "0001";
    static constexpr auto Sale = "0000000001";
    static constexpr auto Comanda = "0000000101";
    static constexpr auto Label = "0000000012";
    static constexpr auto Store = "01";
    static constexpr auto OtherLabel = "0000000021";

    // Writes the sale with `count` items (at most 99) through `connection`.
    SaleLedger(Connection& connection, int count);

    const QList<LedgerItem>& items() const { return m_items; }

    // What the database holds now, item by item.
    struct Inspection
    {
        QStringList whole;    // item numbers back in the comanda as they were written
        QStringList split;    // item numbers saved and replaced by shares that add up
        QStringList problems; // every way the rows fail to add up; empty when they do
    };
    // The conservation check: every item is either whole (its row and component rows as
    // written, nothing saved, no share) or exactly split (no row; its saved row and saved
    // component rows as written; shares, wherever they lie, that add up to the saved row,
    // each with a component row per saved one); and no row belongs to nothing.
    Inspection inspect(Connection& connection) const;

    // PRAGMA integrity_check's answer, "ok" for a sound file.
    static QString integrity(Connection& connection);

    // Items, components and saved copies, one line per row, sorted: equal when every split
    // has been undone.
    static QString saleRows(Connection& connection);

private:
    QList<LedgerItem> m_items;
};

} // namespace dc::test
