/*
 * Asks adqShareKinds for a comanda's share counts and reduces them to three flags telling which
 * kinds of split it holds. The statement is closed before the flags are returned.
 */
#include "service/ShareKinds.h"

#include "service/DataModule.h"
#include "service/QueryParams.h"

namespace dc {

ShareKinds shareKindsOf(TrdmDividirConta& module, const QString& CDFILIAL,
                        const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    Statement& kinds = reopen(module.adqShareKinds, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                                     {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                                                     {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}});
    const auto count = [&](const char* field) {
        return kinds.fieldAsFloat(QString::fromLatin1(field));
    };
    // Received shares count toward both the second and third flags, so a comanda that has only
    // received shares sets both.
    const ShareKinds held{
        count("QTPARTESPOSICAO") > 0,
        count("QTPARTESENVIADAS") + count("QTPARTESRECEBIDAS") > 0,
        count("QTPARTESFORA") + count("QTPARTESRECEBIDAS") > 0,
    };
    kinds.close();
    return held;
}

} // namespace dc
