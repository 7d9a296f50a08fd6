#include "host/TillSession.h"

#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"

namespace dc {

TillSession::TillSession(QString connectionString) : m_connection(std::move(connectionString))
{
    if (!m_connection.isEmpty()) {
        connectionStringHook.install(
            [connection = m_connection](const QString&) { return connection; });
        handConnectionToPackage(m_connection);
    }
}

TrdmDividirConta& TillSession::connect()
{
    TrdmDividirConta& module = ensureDataModule();
    module.adcDividirConta.open();
    return module;
}

QList<ComandaSummary> TillSession::comandas()
{
    return listComandas(connect().adcDividirConta);
}

QVariant TillSession::items(const ComandaSummary& comanda)
{
    return connect().getItProdVend(comanda.filial, comanda.sale, comanda.number);
}

std::optional<bool> TillSession::divide(const ComandaSummary& comanda, const QString& mode,
                                        QString* problem)
{
    const QVariant packet = items(comanda);
    if (!DataPacket::isPacket(packet)) {
        if (problem)
            *problem = packet.toString();
        return std::nullopt;
    }
    resetDataModule();

    if (!m_package.isLoaded()) {
        QStringList searched;
        const QString file = findPackageFile(&searched);
        if (file.isEmpty()) {
            if (problem)
                *problem = QStringLiteral("pacote %1 não encontrado; procurado em: %2")
                               .arg(packageFileName(), searched.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        if (!m_package.load(file, problem))
            return std::nullopt;
    }
    return m_package.DividirConta(packet, {comanda.number, comanda.label, mode});
}

} // namespace dc
