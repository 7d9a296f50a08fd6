#include "host/DemoListing.h"

#include "platform/db/Statement.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

#include <QTextStream>

namespace dc {

namespace {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QString demoListing(Connection& connection)
{
    Statement comandas(QStringLiteral("demoComandas"), StatementKind::Query,
                       {QStringLiteral("SELECT V.CDFILIAL, V.NRVENDAREST, V.CDLOJA, C.NRCOMANDA, "
                                       "C.DSCOMANDA, C.IDSTCOMANDA"),
                        QStringLiteral("  FROM VENDAREST V, COMANDAVEN C"),
                        QStringLiteral(" WHERE C.CDFILIAL = V.CDFILIAL"),
                        QStringLiteral("   AND C.NRVENDAREST = V.NRVENDAREST"),
                        QStringLiteral(" ORDER BY V.CDFILIAL, V.NRVENDAREST, C.NRCOMANDA")},
                       {});
    comandas.setConnection(&connection);
    comandas.open();

    QString text;
    QTextStream out(&text);
    for (comandas.first(); !comandas.eof(); comandas.next()) {
        const QString filial = comandas.fieldAsString(QStringLiteral("CDFILIAL"));
        const QString sale = comandas.fieldAsString(QStringLiteral("NRVENDAREST"));
        const QString comanda = comandas.fieldAsString(QStringLiteral("NRCOMANDA"));
        const QString status = comandas.fieldAsString(QStringLiteral("IDSTCOMANDA"));
        out << "Comanda " << comandas.fieldAsString(QStringLiteral("DSCOMANDA")) << "  (filial "
            << filial << ", loja " << comandas.fieldAsString(QStringLiteral("CDLOJA")) << ", venda "
            << sale << ", nº " << comanda << ", situação " << status << ")\n";

        const QVariant answer = ensureDataModule().getItProdVend(filial, sale, comanda);
        if (!DataPacket::isPacket(answer)) {
            out << "  erro: " << answer.toString() << "\n\n";
            continue;
        }
        const DataPacket items = DataPacket::fromVariant(answer);
        if (items.rowCount() == 0)
            out << "  (sem itens)\n";
        double sum = 0;
        for (int r = 0; r < items.rowCount(); ++r) {
            auto text = [&](const char* field) {
                return items.value(r, QString::fromLatin1(field)).toString();
            };
            auto number = [&](const char* field) {
                return items.value(r, QString::fromLatin1(field)).toDouble();
            };
            const double total = itemLineTotal(number("QTPRODCOMVEN"), number("VRPRECCOMVEN"),
                                               number("VRDESCCOMVEN"), number("VRACRCOMVEN"));
            sum += total;
            out << "  " << text("NRPRODCOMVEN") << "  pos " << text("NRLUGARMESA").leftJustified(3)
                << " " << text("CDARVPROD").leftJustified(5) << " "
                << text("NMPRODUTO").leftJustified(26)
                << QString::number(number("QTPRODCOMVEN"), 'f', 3).rightJustified(8) << " x "
                << money(number("VRPRECCOMVEN")).rightJustified(7) << "  desc "
                << money(number("VRDESCCOMVEN")).rightJustified(5) << "  acr "
                << money(number("VRACRCOMVEN")).rightJustified(5) << "  total "
                << money(total).rightJustified(7);
            if (text("IDDIVIDECONTA") == QLatin1String("S"))
                out << "  [dividido]";
            if (!text("NRSEQPRODCOM").isEmpty())
                out << "  [promoção " << text("NRSEQPRODCOM") << "]";
            out << '\n';
        }
        out << "  " << QString(QStringLiteral("total da comanda: ")).rightJustified(84)
            << money(sum).rightJustified(7) << "\n\n";
    }
    return text;
}

} // namespace dc
