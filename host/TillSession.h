#pragma once

#include "host/DemoListing.h"
#include "host/PackageLoader.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace dc {

// What a till does around the package. It reads its list of comandas once, on a short-lived
// connection of its own that it closes before the package connects; everything else goes
// through the package's exports: the package's data module is made and connected through
// them, the items packet comes from its getItProdVend, and DividirConta opens the screen. One
// data module and one open connection per process, the package's.
class TillSession
{
public:
    // An empty connection string leaves both the till and the package to the module's own
    // rules: DIVIDIRCONTA_CONEXAO, the file dividirconta.conexao beside the program, the
    // dividirconta.db beside the program.
    explicit TillSession(QString connectionString = QString());

    // The comandas of every sale, read on the first call; later calls answer the same list
    // (a split changes items, never the comandas). Throws ModuleError when the database
    // cannot be read.
    QList<ComandaSummary> comandas();
    // The comanda with these keys in that list. Throws ModuleError.
    std::optional<ComandaSummary> findComanda(const QString& filial, const QString& sale,
                                              const QString& number);

    // Loads the package and connects its data module, once; false with `problem` set when
    // the package cannot be found or loaded or the database cannot be reached.
    bool openPackage(QString* problem);
    // The comanda's items through the package's items lookup, or the error's text.
    QVariant items(const ComandaSummary& comanda);

    // Calls DividirConta for the comanda in split mode "1" (comandas) or "2" (positions) with
    // the items as they stand now. Answers what DividirConta answered; no answer, with
    // `problem` set, when the items cannot be read or the package cannot be loaded.
    std::optional<bool> divide(const ComandaSummary& comanda, const QString& mode,
                               QString* problem);

private:
    QString m_connection;
    LoadedPackage m_package;
    bool m_connected = false;
    std::optional<QList<ComandaSummary>> m_comandas;
};

} // namespace dc
