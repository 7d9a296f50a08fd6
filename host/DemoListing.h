#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dc {

class Connection;

// One comanda of a sale, as the demo lists it.
struct ComandaSummary
{
    QString filial; // CDFILIAL
    QString sale;   // NRVENDAREST
    QString store;  // CDLOJA of the sale
    QString number; // NRCOMANDA
    QString label;  // DSCOMANDA
    QString status; // IDSTCOMANDA; "4" is closed

    bool isOpen() const { return status != QLatin1String("4"); }
};

// One item line as the items lookup delivers it, with its line value.
struct ItemLine
{
    QString number;   // NRPRODCOMVEN
    QString position; // NRLUGARMESA
    QString code;     // CDARVPROD
    QString name;     // NMPRODUTO
    double quantity = 0;
    double price = 0;
    double discount = 0;
    double surcharge = 0;
    double total = 0;
    bool split = false; // IDDIVIDECONTA "S": a share made by a split
    QString promotion;  // NRSEQPRODCOM of a combined promotion, else empty
};

// Every comanda of every sale, in key order.
QList<ComandaSummary> listComandas(Connection& connection);
// The comanda with these keys, if there is one.
std::optional<ComandaSummary> findComanda(Connection& connection, const QString& filial,
                                          const QString& sale, const QString& number);

// The lines of an items packet; throws PacketError when `items` holds no packet.
QList<ItemLine> itemLines(const QVariant& items);
double linesTotal(const QList<ItemLine>& lines);
// Money and quantities as the demo writes them.
QString moneyText(double value);
QString quantityText(double value);

// One comanda and its items as the data module's items lookup delivers them, as text.
QString comandaListing(const ComandaSummary& comanda);
// A readable listing of the comandas of every sale and their items.
QString demoListing(Connection& connection);

} // namespace dc
