#pragma once

#include "host/DemoListing.h"
#include "host/PackageLoader.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace dc {

class TrdmDividirConta;

// What a till does around the package: it reads the comandas and their items on its own
// connection, lets go of the database before the call (the package opens its own, and one
// open connection per SQLite file is the rule), hands the package the same database, loads
// it once and calls DividirConta.
class TillSession
{
public:
    // An empty connection string leaves both the till and the package to the module's own
    // rules: DIVIDIRCONTA_CONEXAO, the file dividirconta.conexao beside the program, the
    // dividirconta.db beside the program.
    explicit TillSession(QString connectionString = QString());

    // The till's data module, connected. Throws ModuleError when the database cannot be
    // reached.
    TrdmDividirConta& connect();
    // The comandas of every sale. Throws ModuleError.
    QList<ComandaSummary> comandas();
    // The comanda's items as the items lookup delivers them, or the lookup's error text.
    QVariant items(const ComandaSummary& comanda);

    // Calls DividirConta for the comanda in split mode "1" (comandas) or "2" (positions) with
    // the items as they stand now. Answers what DividirConta answered; no answer, with
    // `problem` set, when the items cannot be read or the package cannot be loaded.
    std::optional<bool> divide(const ComandaSummary& comanda, const QString& mode,
                               QString* problem);

private:
    QString m_connection;
    LoadedPackage m_package;
};

} // namespace dc
