/*
 * Acts as a till within one process: it reads the comanda list once over a connection of its own
 * and drives the loaded package for items and splits. The constructor passes a non-empty
 * connection string into the package's environment before anything can load the package, as
 * handConnectionToPackage requires. openPackage loads and connects the package once and remembers
 * success. items and divide both go through it, so whichever is called first triggers the load.
 */
#include "host/TillSession.h"

#include "platform/db/Connection.h"
#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ProgramInfo.h"
#include "shared/DataPacket.h"

namespace dc {

TillSession::TillSession(QString connectionString) : m_connection(std::move(connectionString))
{
    // An empty string leaves the process environment untouched.
    if (!m_connection.isEmpty())
        handConnectionToPackage(m_connection);
}

QList<ComandaSummary> TillSession::comandas()
{
    // The list is read once and cached for the session, so later changes in the database are not
    // seen.
    if (!m_comandas) {
        // The package's rules for a connection string, applied by the till for its own read.
        Connection connection(QStringLiteral("dividirconta-till"));
        // Without a string of its own, the session uses the one configured for this program's key.
        connection.setConnectionString(
            m_connection.isEmpty() ? _GetStringConexPim(connectionKeyForProgram(programFilePath()))
                                   : m_connection);
        connection.open();
        m_comandas = listComandas(connection);
    }
    return *m_comandas;
}

std::optional<ComandaSummary> TillSession::findComanda(const QString& filial, const QString& sale,
                                                       const QString& number)
{
    // Searches the cached list rather than querying, so only the first call to comandas reads the
    // database.
    for (const ComandaSummary& comanda : comandas()) {
        if (comanda.filial == filial && comanda.sale == sale && comanda.number == number)
            return comanda;
    }
    return std::nullopt;
}

bool TillSession::openPackage(QString* problem)
{
    // Success is kept; after a failed load or connect the next call tries again, skipping the load
    // if the library is already in.
    if (m_connected)
        return true;
    if (!m_package.isLoaded()) {
        QStringList searched;
        const QString file = findPackageFile(&searched);
        if (file.isEmpty()) {
            if (problem)
                *problem = QStringLiteral("pacote %1 não encontrado; procurado em: %2")
                               .arg(packageFileName(), searched.join(QStringLiteral(", ")));
            return false;
        }
        if (!m_package.load(file, problem))
            return false;
    }
    m_connected = m_package.connectDataModule(problem);
    return m_connected;
}

QVariant TillSession::items(const ComandaSummary& comanda)
{
    QString problem;
    // A failure comes back as the problem text, in the same shape as a lookup error, so callers
    // test isPacket in either case.
    if (!openPackage(&problem))
        return problem;
    return m_package.getItProdVend(comanda.filial, comanda.sale, comanda.number);
}

std::optional<bool> TillSession::divide(const ComandaSummary& comanda, const QString& mode,
                                        QString* problem)
{
    const QVariant packet = items(comanda);
    if (!DataPacket::isPacket(packet)) {
        if (problem)
            *problem = packet.toString();
        // nullopt means no split was attempted; true or false is DividirConta's own answer.
        return std::nullopt;
    }
    // The arguments go in the order comanda number, label, mode.
    return m_package.DividirConta(packet, {comanda.number, comanda.label, mode});
}

} // namespace dc
