#include "tests/support/SaleDatabase.h"

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/FaultInjection.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace dc::test {

void SaleDatabaseTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    fault::disarm();
    Connection creator;
    creator.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path());
    creator.open();
    createSaleSchema(creator);
    creator.close();
    m_connectionString.emplace(connectionStringHook, [file = path()](const QString&) {
        return QStringLiteral("Provider=SQLite;Data Source=") + file;
    });
    resetDataModule();
    ensureDataModule().adcDividirConta.open();
}

void SaleDatabaseTest::TearDown()
{
    fault::disarm();
    resetDataModule();
    m_connectionString.reset();
}

TrdmDividirConta& SaleDatabaseTest::module()
{
    return ensureDataModule();
}

Connection& SaleDatabaseTest::connection()
{
    return module().adcDividirConta;
}

QString SaleDatabaseTest::path() const
{
    return folder.filePath(QStringLiteral("sale.db"));
}

void SaleDatabaseTest::exec(const QString& sql)
{
    connection().execDirect(sql);
}

void SaleDatabaseTest::loadDemo()
{
    loadDemoData(connection());
}

QStringList SaleDatabaseTest::rows(const QString& sql)
{
    QSqlQuery query(connection().database());
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList lines;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c) {
            const QVariant v = query.value(c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QString SaleDatabaseTest::scalar(const QString& sql)
{
    const QStringList result = rows(sql);
    return result.isEmpty() ? QString() : result.first();
}

QString SaleDatabaseTest::snapshot()
{
    QString text;
    const QStringList tables =
        rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const QString& table : tables) {
        QStringList lines = rows(QStringLiteral("SELECT * FROM ") + table);
        lines.sort();
        text += QStringLiteral("== ") + table + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) +
                QLatin1Char('\n');
    }
    return text;
}

QString itemInsert(const QString& sale, const QString& comanda, const ItemSpec& item)
{
    return QStringLiteral(
               "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
               "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, "
               "NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, "
               "NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, "
               "CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, NRPEDIDOPIM) VALUES "
               "('0001', '%1', '%2', '%3', '%4', %5, %6, 'texto', '1', %7, '%8', "
               "'2026-12-12T19:00:00.000', 'S', '01', %9, '', '0000000001', '0001', %6, '', "
               "'0007', '', '', 'C', 'N', 1)")
        .arg(sale, comanda, item.number, item.product, QString::number(item.quantity, 'g', 17),
             QString::number(item.price, 'g', 17), QString::number(item.discount, 'g', 17),
             item.position, QString::number(item.surcharge, 'g', 17));
}

QVariant markedItems(TrdmDividirConta& module, const QString& filial, const QString& sale,
                     const QString& comanda, const QStringList& marked)
{
    const QVariant answer = module.getItProdVend(filial, sale, comanda);
    EXPECT_TRUE(DataPacket::isPacket(answer)) << answer.toString().toStdString();
    const DataPacket items = DataPacket::fromVariant(answer);
    const int check = items.fieldIndex(QStringLiteral("IDCHECK"));
    const int number = items.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    QList<QVariantList> rows = items.rows();
    for (QVariantList& row : rows) {
        if (marked.contains(row[number].toString()))
            row[check] = QStringLiteral("S");
    }
    return DataPacket(items.fields(), rows).toVariant();
}

QVariant positionRows(int count, const QStringList& chosen)
{
    QList<QVariantList> rows;
    for (int p = 1; p <= count; ++p) {
        const QString position = QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        rows << QVariantList{chosen.contains(position) ? QStringLiteral("S") : QStringLiteral("N"),
                             position};
    }
    return DataPacket(positionRowFields(), rows).toVariant();
}

QVariant targetRows(const QList<QStringList>& targets)
{
    QList<QVariantList> rows;
    for (const QStringList& target : targets)
        rows << QVariantList{target.value(0), target.value(1), target.value(2), target.value(3)};
    return DataPacket(comandaRowFields(), rows).toVariant();
}

} // namespace dc::test
