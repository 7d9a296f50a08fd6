/*
 * Service lookups that each check that the data module exists, then rebind and open one of its
 * named statements with fresh parameters. Each turns the outcome into its answer: a text field, a
 * data packet through lookupPacket, or a boolean.
 */
#include "service/Lookups.h"

#include "service/DataModule.h"
#include "service/ServiceErrors.h"

namespace dc {

FieldList comandaLookupFields()
{
    return {FieldDef::text(QStringLiteral("DSCOMANDA"), 50),
            FieldDef::text(QStringLiteral("NRCOMANDA"), 10),
            FieldDef::text(QStringLiteral("CDFILIAL"), 4),
            FieldDef::text(QStringLiteral("NRVENDAREST"), 10)};
}

QString getNrPosMesa(const QString& CDFILIAL, const QString& comandas)
{
    // Before start-up there is no module to query, so the caller gets the fixed not-started text
    // rather than a dereference of the empty instance.
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        // reopen closes, binds and opens the statement; the current row's NRPOSICAOMESA becomes
        // the answer.
        return reopen(module.adqNrPosMesa, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                            {QStringLiteral("P_NRCOMANDA"), comandas}})
            .fieldAsString(QStringLiteral("NRPOSICAOMESA"));
    } catch (const std::exception& error) {
        return module.errorText(error);
    }
}

QVariant getValComanda(const QString& CDFILIAL, const QString& CDLOJA, const QString& DSCOMANDA)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    return module.lookupPacket(module.adqValComanda, module.dspValComanda,
                               {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                {QStringLiteral("P_CDLOJA"), CDLOJA},
                                {QStringLiteral("P_DSCOMANDA"), DSCOMANDA}});
}

QVariant Vd_ComandaOrigem(const QString& CDFILIAL, const QString& NRCOMANDA)
{
    // Unlike the other lookups, an unstarted module answers false here, in keeping with this
    // call's boolean answer.
    if (rdmDividirConta == nullptr)
        return false;
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        // Any row at all means split rows of this comanda still exist; an empty result is eof and
        // answers false.
        return !reopen(module.adqVdComandaOri, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                                {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}})
                    .eof();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace dc
