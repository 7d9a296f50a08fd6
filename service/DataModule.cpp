/*
 * Holds the split-bill data module: one process-wide TrdmDividirConta, created on demand, whose
 * constructor binds every listed statement to the single connection adcDividirConta and shapes the
 * item and position tables. Each connect first fills in the connection string from the program's
 * key. Once connected, it sets the session, reads the exact-cents setting, applies the stored
 * statement texts and swaps in the texts that the connected dialect needs. The transaction helpers
 * check inTransaction first, so they are harmless to call in any state. The callable methods catch
 * exceptions and return the error text in place of a result.
 */
#include "service/DataModule.h"

#include "platform/db/ConnectionString.h"
#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ErrorMessage.h"
#include "platform/hostlib/NextNumberGenerator.h"
#include "platform/hostlib/ProgramInfo.h"
#include "service/ExactCentsSetting.h"
#include "service/QueryParams.h"
#include "service/SqlStorages.h"
#include "shared/RowLayouts.h"

#include <memory>

namespace dc {

// The pointer is null until ensureDataModule builds the instance. resetDataModule returns it to
// null so that the next call builds a fresh one.
TrdmDividirConta* rdmDividirConta = nullptr;

TrdmDividirConta& ensureDataModule()
{
    // Only the first call creates the instance. Every later call returns the same object until
    // resetDataModule.
    if (rdmDividirConta == nullptr)
        rdmDividirConta = new TrdmDividirConta(); // lives until the process ends
    return *rdmDividirConta;
}

void resetDataModule()
{
    // Deleting a null pointer does nothing, so a repeated reset is harmless.
    delete rdmDividirConta;
    rdmDividirConta = nullptr;
}

TrdmDividirConta::TrdmDividirConta()
    : dspItProdVend(adqItProdVend, itemRowDeliveredFields()), assNrPosMesa(nrPosMesaStorage()),
      assInsItComandaEst(insItComandaEstStorage()),
      dspValComanda(adqValComanda, comandaLookupFields()), assValComanda(valComandaStorage())
{
    // The hooks capture this. The connection is a member, so it is destroyed with the object they
    // point to.
    adcDividirConta.setProvider(QString::fromLatin1(ConnectionString::DefaultProvider));
    adcDividirConta.beforeConnect = [this](Connection&) { adcDividirContaBeforeConnect(); };
    adcDividirConta.afterConnect = [this](Connection&) { adcDividirContaAfterConnect(); };

    // This list is the only place statements are bound to the connection and re-texted per
    // dialect. A statement left out of it gets neither.
    m_statements = {&adqNrPosMesa,
                    &acmInsItCmdVenOrig,
                    &acmDelItComandaVen,
                    &acmInsItComandaVen,
                    &adqItProdVend,
                    &adqValidaTotal,
                    &acmUpdAcertaTotal,
                    &adqValidaOrigem,
                    &acmDelItensDivididos,
                    &acmInsItensOriginais,
                    &acmDelItensOriginais,
                    &adqValidaTotalItem,
                    &acmUpdNrPesMesaVen,
                    &acmInsItCmdEstOrig,
                    &acmInsItComandaEst,
                    &acmDelItComandaEst,
                    &acmDelItComandaEstDiv,
                    &acmInsItComandaEstOri,
                    &adqValComanda,
                    &acmInsItComandaVenCmd,
                    &acmInsItComandaEstCmd,
                    &acmDelItCmdEstCMD,
                    &acmDelItCmdVenCMD,
                    &adqValidaTotalCMD,
                    &adqValidaTotalItemCMD,
                    &adqVdComandaOri,
                    &adqStoredItem,
                    &acmDelSavedComponents,
                    &acmDelOrphanSavedComponents,
                    &adqTargetComanda,
                    &adqShareKinds,
                    &adqValidaTotalPosicao,
                    &adqSavedRowKinds};
    for (Statement* statement : std::as_const(m_statements))
        statement->setConnection(&adcDividirConta);

    configureServiceItemTable(cdsItProdVend);
    configurePositionTable(cdsPosicao);
}

TrdmDividirConta::~TrdmDividirConta() = default;

void TrdmDividirConta::adcDividirContaBeforeConnect()
{
    // The key comes from the program's file path, and the string is read on every connect, so a
    // reconnect picks up a changed configuration.
    const QString key = connectionKeyForProgram(programFilePath());
    adcDividirConta.setConnectionString(_GetStringConexPim(key));
}

void TrdmDividirConta::adcDividirContaAfterConnect()
{
    // The session is set before any statement text is swapped, because the rest of this method
    // works on the live connection.
    SetADODBSession(adcDividirConta);
    // The host's setting, read where it keeps its other parameters; a call may still change it.
    setExactCents(exactCentsFromProgramFolder());
    // The connected server decides which text of each stored statement runs.
    assNrPosMesa.applyTo(adqNrPosMesa, adcDividirConta);
    assValComanda.applyTo(adqValComanda, adcDividirConta);
    assInsItComandaEst.applyTo(acmInsItComandaEst, adcDividirConta, true);
    // The embedded engine and PostgreSQL run their own texts of a few statements; SQL Server the
    // catalogue's, also after a reconnect to another server.
    const SqlDialect dialect = adcDividirConta.dialect();
    // Only statements that have engine texts are rewritten. Each one is rebuilt from its catalogue
    // definition, not from its current lines, so a previous dialect's text never carries over.
    for (Statement* statement : std::as_const(m_statements)) {
        if (hasEngineTexts(statement->name()))
            statement->setLines(engineLines(findStatementDef(statement->name()), dialect));
    }
}

void TrdmDividirConta::MtsDataModuleActivate()
{
    TryConnect(adcDividirConta);
}

void TrdmDividirConta::MtsDataModuleDeactivate()
{
    adcDividirConta.close();
}

// No nesting: a second call inside an open transaction does nothing, so a single CommitTrans or
// RollbackTrans ends it.
void TrdmDividirConta::StartTrans()
{
    if (!adcDividirConta.inTransaction())
        adcDividirConta.beginTransaction();
}

void TrdmDividirConta::CommitTrans()
{
    if (adcDividirConta.inTransaction())
        adcDividirConta.commit();
}

void TrdmDividirConta::RollbackTrans()
{
    if (adcDividirConta.inTransaction())
        adcDividirConta.rollback();
}

QString TrdmDividirConta::errorText(const std::exception& error)
{
    return ADOExceptionMessage(error, &adcDividirConta, QString());
}

// Rolls back any open transaction before reporting. A rollback that fails is swallowed, so the
// caller always receives the text of the original error.
QString TrdmDividirConta::failureAnswer(const std::exception& error)
{
    try {
        RollbackTrans();
    } catch (const std::exception&) {
        // The rollback's own failure says less than the error that caused it.
    }
    return errorText(error);
}

QString TrdmDividirConta::PrxItemComanda(const QString& CDFILIAL, const QString& NRCOMANDA,
                                         int count)
{
    try {
        // A new generator is built on the shared connection for each call. The unique_ptr frees it
        // on both return and throw.
        const auto generator = std::make_unique<TdtmPimProxCodigo>(adcDividirConta);
        return generator->PrxItemComanda(CDFILIAL, NRCOMANDA, count);
    } catch (const std::exception& error) {
        // On failure the error text comes back in place of the number. Unlike failureAnswer, this
        // does not roll back.
        return errorText(error);
    }
}

QString TrdmDividirConta::PrxItComandaVen(const QString& CDFILIAL)
{
    try {
        const auto generator = std::make_unique<TdtmPimProxCodigo>(adcDividirConta);
        return generator->PrxItComandaVen(CDFILIAL);
    } catch (const std::exception& error) {
        return errorText(error);
    }
}

QVariant TrdmDividirConta::getItProdVend(const QString& CDFILIAL, const QString& NRVENDAREST,
                                         const QString& NRCOMANDA)
{
    // The lookup always works on the process's instance, whichever instance it is called on.
    TrdmDividirConta& module = rdmDividirConta != nullptr ? *rdmDividirConta : *this;
    return module.lookupPacket(module.adqItProdVend, module.dspItProdVend,
                               {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                                {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}});
}

// Reopens the query with the given parameters, takes the provider's packet as a variant, and
// closes the query before returning. Any failure comes back as the error text inside the QVariant.
QVariant TrdmDividirConta::lookupPacket(Statement& query, QueryProvider& provider,
                                        QueryParams params)
{
    try {
        reopen(query, params);
        QVariant packet = provider.packet().toVariant();
        // The packet holds the rows now; the query lets go of its copy at once rather than at
        // the next call, which would otherwise pay for freeing it.
        query.close();
        return packet;
    } catch (const std::exception& error) {
        return errorText(error);
    }
}

} // namespace dc
