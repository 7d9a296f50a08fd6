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
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        module.adqNrPosMesa.close();
        module.adqNrPosMesa.setParam(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        module.adqNrPosMesa.setParam(QStringLiteral("P_NRCOMANDA"), comandas);
        module.adqNrPosMesa.open();
        return module.adqNrPosMesa.fieldAsString(QStringLiteral("NRPOSICAOMESA"));
    } catch (const std::exception& error) {
        return module.errorText(error);
    }
}

QVariant getValComanda(const QString& CDFILIAL, const QString& CDLOJA, const QString& DSCOMANDA)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        module.adqValComanda.close();
        module.adqValComanda.setParam(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        module.adqValComanda.setParam(QStringLiteral("P_CDLOJA"), CDLOJA);
        module.adqValComanda.setParam(QStringLiteral("P_DSCOMANDA"), DSCOMANDA);
        module.adqValComanda.open();
        return module.dspValComanda.packet().toVariant();
    } catch (const std::exception& error) {
        return module.errorText(error);
    }
}

QVariant Vd_ComandaOrigem(const QString& CDFILIAL, const QString& NRCOMANDA)
{
    if (rdmDividirConta == nullptr)
        return false;
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        module.adqVdComandaOri.close();
        module.adqVdComandaOri.setParam(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        module.adqVdComandaOri.setParam(QStringLiteral("P_NRCOMANDA"), NRCOMANDA);
        module.adqVdComandaOri.open();
        return !module.adqVdComandaOri.eof();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace dc
