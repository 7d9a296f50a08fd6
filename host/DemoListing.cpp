/*
 * Reads comandas from the database and writes them, with the items the data module's lookup
 * returns, as a fixed-width text listing. listComandas and findComanda share one column list and
 * differ only in what they append to it: an ORDER BY, or three key conditions bound as text
 * parameters. currentComanda turns the statement's current row into a ComandaSummary.
 * comandaListing asks ensureDataModule for one comanda's items, converts the packet with itemLines
 * and sums it with linesTotal; demoListing joins one such block per comanda. Each statement is
 * opened and closed within its own call, so only the Connection outlives them.
 */
#include "host/DemoListing.h"

#include "platform/db/Statement.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

#include <QTextStream>

namespace dc {

namespace {

// The join pairs each comanda with its sale on filial and sale number; callers append either an
// ORDER BY or further AND conditions, which rely on the WHERE already present here.
const QStringList comandaColumns = {
    QStringLiteral("SELECT V.CDFILIAL, V.NRVENDAREST, V.CDLOJA, C.NRCOMANDA, C.DSCOMANDA, "
                   "C.IDSTCOMANDA"),
    QStringLiteral("  FROM VENDAREST V, COMANDAVEN C"),
    QStringLiteral(" WHERE C.CDFILIAL = V.CDFILIAL"),
    QStringLiteral("   AND C.NRVENDAREST = V.NRVENDAREST")};

// Reads the row the statement is positioned on; the initializer order must follow the
// ComandaSummary fields: filial, sale, store, number, label, status.
ComandaSummary currentComanda(Statement& query)
{
    return {query.fieldAsString(QStringLiteral("CDFILIAL")),
            query.fieldAsString(QStringLiteral("NRVENDAREST")),
            query.fieldAsString(QStringLiteral("CDLOJA")),
            query.fieldAsString(QStringLiteral("NRCOMANDA")),
            query.fieldAsString(QStringLiteral("DSCOMANDA")),
            query.fieldAsString(QStringLiteral("IDSTCOMANDA"))};
}

} // namespace

QList<ComandaSummary> listComandas(Connection& connection)
{
    // No parameters, so every comanda of every sale is listed, ordered by filial, sale and comanda
    // number.
    Statement comandas(QStringLiteral("demoComandas"), StatementKind::Query,
                       comandaColumns + QStringList{QStringLiteral(
                                            " ORDER BY V.CDFILIAL, V.NRVENDAREST, C.NRCOMANDA")},
                       {});
    comandas.setConnection(&connection);
    comandas.open();
    QList<ComandaSummary> list;
    // Walks from the first row until eof; an empty result gives an empty list.
    for (comandas.first(); !comandas.eof(); comandas.next())
        list << currentComanda(comandas);
    comandas.close();
    return list;
}

std::optional<ComandaSummary> findComanda(Connection& connection, const QString& filial,
                                          const QString& sale, const QString& number)
{
    // The same columns, narrowed by the three key fields, which are bound below as text.
    Statement comanda(QStringLiteral("demoComanda"), StatementKind::Query,
                      comandaColumns +
                          QStringList{QStringLiteral("   AND C.CDFILIAL = :CDFILIAL"),
                                      QStringLiteral("   AND C.NRVENDAREST = :NRVENDAREST"),
                                      QStringLiteral("   AND C.NRCOMANDA = :NRCOMANDA")},
                      {{QStringLiteral("CDFILIAL"), ParamType::Text},
                       {QStringLiteral("NRVENDAREST"), ParamType::Text},
                       {QStringLiteral("NRCOMANDA"), ParamType::Text}});
    comanda.setConnection(&connection);
    comanda.setParam(QStringLiteral("CDFILIAL"), filial);
    comanda.setParam(QStringLiteral("NRVENDAREST"), sale);
    comanda.setParam(QStringLiteral("NRCOMANDA"), number);
    comanda.open();
    std::optional<ComandaSummary> found;
    // At most the first row is taken; when nothing matches, eof holds right after first() and the
    // optional stays empty.
    comanda.first();
    if (!comanda.eof())
        found = currentComanda(comanda);
    comanda.close();
    return found;
}

QList<ItemLine> itemLines(const QVariant& items)
{
    // fromVariant throws PacketError when items holds no packet; comandaListing tests isPacket
    // before it gets here.
    const DataPacket packet = DataPacket::fromVariant(items);
    QList<ItemLine> lines;
    for (int r = 0; r < packet.rowCount(); ++r) {
        // Both lambdas capture r by reference, so each call reads the row the loop is on.
        auto text = [&](const char* field) {
            return packet.value(r, QString::fromLatin1(field)).toString();
        };
        auto number = [&](const char* field) {
            return packet.value(r, QString::fromLatin1(field)).toDouble();
        };
        ItemLine line;
        line.number = text("NRPRODCOMVEN");
        line.position = text("NRLUGARMESA");
        line.code = text("CDARVPROD");
        line.name = text("NMPRODUTO");
        line.quantity = number("QTPRODCOMVEN");
        line.price = number("VRPRECCOMVEN");
        line.discount = number("VRDESCCOMVEN");
        line.surcharge = number("VRACRCOMVEN");
        // The line value is computed here by itemLineTotal from quantity, price, discount and
        // surcharge, not read from the packet.
        line.total = itemLineTotal(line.quantity, line.price, line.discount, line.surcharge);
        // Any value other than S, empty included, counts as not split.
        line.split = text("IDDIVIDECONTA") == QLatin1String("S");
        line.promotion = text("NRSEQPRODCOM");
        lines << line;
    }
    return lines;
}

double linesTotal(const QList<ItemLine>& lines)
{
    double sum = 0;
    for (const ItemLine& line : lines)
        sum += line.total;
    return sum;
}

QString moneyText(double value)
{
    // Always two decimals: 12.5 is written as 12.50.
    return QString::number(value, 'f', 2);
}

QString quantityText(double value)
{
    // Always three decimals: 2 is written as 2.000.
    return QString::number(value, 'f', 3);
}

QString comandaListing(const ComandaSummary& comanda)
{
    QString text;
    QTextStream out(&text);
    out << "Comanda " << comanda.label << "  (filial " << comanda.filial << ", loja "
        << comanda.store << ", venda " << comanda.sale << ", nº " << comanda.number << ", situação "
        << comanda.status << ")\n";

    // The items come from the service's own data module; an answer that is not a packet carries
    // the error text instead.
    const QVariant answer =
        ensureDataModule().getItProdVend(comanda.filial, comanda.sale, comanda.number);
    // The block then holds only the header and the error line, still ending with a blank line like
    // the others.
    if (!DataPacket::isPacket(answer)) {
        out << "  erro: " << answer.toString() << "\n\n";
        return text;
    }
    const QList<ItemLine> lines = itemLines(answer);
    if (lines.isEmpty())
        out << "  (sem itens)\n";
    for (const ItemLine& line : lines) {
        // leftJustified and rightJustified only pad and never cut, so a name longer than 26
        // characters is written whole and pushes the rest of the line to the right.
        out << "  " << line.number << "  pos " << line.position.leftJustified(3) << " "
            << line.code.leftJustified(5) << " " << line.name.leftJustified(26)
            << quantityText(line.quantity).rightJustified(8) << " x "
            << moneyText(line.price).rightJustified(7) << "  desc "
            << moneyText(line.discount).rightJustified(5) << "  acr "
            << moneyText(line.surcharge).rightJustified(5) << "  total "
            << moneyText(line.total).rightJustified(7);
        if (line.split)
            out << "  [dividido]";
        if (!line.promotion.isEmpty())
            out << "  [promoção " << line.promotion << "]";
        out << '\n';
    }
    // The label is padded to 84 characters after the two-space indent, and the sum is padded like
    // each line's total; every block ends with a blank line.
    out << "  " << QString(QStringLiteral("total da comanda: ")).rightJustified(84)
        << moneyText(linesTotal(lines)).rightJustified(7) << "\n\n";
    return text;
}

QString demoListing(Connection& connection)
{
    QString text;
    // Each comanda costs its own items lookup, so the listing makes one query for the list plus
    // one lookup per comanda.
    for (const ComandaSummary& comanda : listComandas(connection))
        text += comandaListing(comanda);
    return text;
}

} // namespace dc
