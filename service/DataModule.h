#pragma once

#include "platform/db/Connection.h"
#include "platform/hostlib/SqlStorage.h"
#include "service/CatalogueStatement.h"
#include "service/Lookups.h"
#include "service/QueryParams.h"
#include "service/QueryProvider.h"
#include "shared/DividirContaExport.h"
#include "shared/MemoryTable.h"

#include <QString>
#include <QVariant>

namespace dc {

// The split service's data module: the one connection, the working tables into which
// split requests are loaded, the named statements, the transaction primitives and the
// operations that need the module itself. Members are declared in the module's order.
class TrdmDividirConta
{
public:
    TrdmDividirConta();
    ~TrdmDividirConta();
    TrdmDividirConta(const TrdmDividirConta&) = delete;
    TrdmDividirConta& operator=(const TrdmDividirConta&) = delete;

    Connection adcDividirConta;
    MemoryTable cdsItProdVend;
    MemoryTable cdsPosicao;
    CatalogueStatement adqNrPosMesa{QStringLiteral("adqNrPosMesa")};
    CatalogueStatement acmInsItCmdVenOrig{QStringLiteral("acmInsItCmdVenOrig")};
    CatalogueStatement acmDelItComandaVen{QStringLiteral("acmDelItComandaVen")};
    CatalogueStatement acmInsItComandaVen{QStringLiteral("acmInsItComandaVen")};
    CatalogueStatement adqItProdVend{QStringLiteral("adqItProdVend")};
    QueryProvider dspItProdVend;
    CatalogueStatement adqValidaTotal{QStringLiteral("adqValidaTotal")};
    CatalogueStatement acmUpdAcertaTotal{QStringLiteral("acmUpdAcertaTotal")};
    CatalogueStatement adqValidaOrigem{QStringLiteral("adqValidaOrigem")};
    CatalogueStatement acmDelItensDivididos{QStringLiteral("acmDelItensDivididos")};
    CatalogueStatement acmInsItensOriginais{QStringLiteral("acmInsItensOriginais")};
    CatalogueStatement acmDelItensOriginais{QStringLiteral("acmDelItensOriginais")};
    CatalogueStatement adqValidaTotalItem{QStringLiteral("adqValidaTotalItem")};
    TADOSqlStorage assNrPosMesa;
    CatalogueStatement acmUpdNrPesMesaVen{QStringLiteral("acmUpdNrPesMesaVen")};
    CatalogueStatement acmInsItCmdEstOrig{QStringLiteral("acmInsItCmdEstOrig")};
    CatalogueStatement acmInsItComandaEst{QStringLiteral("acmInsItComandaEst")};
    CatalogueStatement acmDelItComandaEst{QStringLiteral("acmDelItComandaEst")};
    CatalogueStatement acmDelItComandaEstDiv{QStringLiteral("acmDelItComandaEstDiv")};
    CatalogueStatement acmInsItComandaEstOri{QStringLiteral("acmInsItComandaEstOri")};
    TADOSqlStorage assInsItComandaEst;
    CatalogueStatement adqValComanda{QStringLiteral("adqValComanda")};
    QueryProvider dspValComanda;
    TADOSqlStorage assValComanda;
    MemoryTable cdsComandas;
    CatalogueStatement acmInsItComandaVenCmd{QStringLiteral("acmInsItComandaVenCmd")};
    CatalogueStatement acmInsItComandaEstCmd{QStringLiteral("acmInsItComandaEstCmd")};
    CatalogueStatement acmDelItCmdEstCMD{QStringLiteral("acmDelItCmdEstCMD")};
    CatalogueStatement acmDelItCmdVenCMD{QStringLiteral("acmDelItCmdVenCMD")};
    CatalogueStatement adqValidaTotalCMD{QStringLiteral("adqValidaTotalCMD")};
    CatalogueStatement adqValidaTotalItemCMD{QStringLiteral("adqValidaTotalItemCMD")};
    CatalogueStatement adqVdComandaOri{QStringLiteral("adqVdComandaOri")};

    // Added safeguards: the stored amounts of an item, read inside a split's transaction,
    // whether a target comanda exists, the removal of saved component rows once an undo
    // has restored them or when their item row is not saved at all, and the kinds of split a
    // comanda holds, so an undo never crosses into the other kind.
    CatalogueStatement adqStoredItem{QStringLiteral("adqStoredItem")};
    CatalogueStatement acmDelSavedComponents{QStringLiteral("acmDelSavedComponents")};
    CatalogueStatement acmDelOrphanSavedComponents{QStringLiteral("acmDelOrphanSavedComponents")};
    CatalogueStatement adqTargetComanda{QStringLiteral("adqTargetComanda")};
    CatalogueStatement adqShareKinds{QStringLiteral("adqShareKinds")};
    CatalogueStatement adqValidaTotalPosicao{QStringLiteral("adqValidaTotalPosicao")};
    CatalogueStatement adqSavedRowKinds{QStringLiteral("adqSavedRowKinds")};

    // Connection handlers.
    void adcDividirContaBeforeConnect();
    void adcDividirContaAfterConnect();
    void MtsDataModuleActivate();
    void MtsDataModuleDeactivate();

    // One transaction level: start only when none is open, commit or roll back only
    // when one is.
    void StartTrans();
    void CommitTrans();
    void RollbackTrans();

    // Next numbers through a generator made for the call; a failure answers its text.
    QString PrxItemComanda(const QString& CDFILIAL, const QString& NRCOMANDA, int count);
    QString PrxItComandaVen(const QString& CDFILIAL);

    // The items of a comanda as a data packet, or the error text in its place.
    QVariant getItProdVend(const QString& CDFILIAL, const QString& NRVENDAREST,
                           const QString& NRCOMANDA);

    // Puts one split item back. Inside a running transaction a failure propagates;
    // otherwise the call owns its transaction and answers the failure's text.
    QVariant setCancelaDivisaoItem(const QString& CDFILIAL, const QString& NRVENDAREST,
                                   const QString& NRCOMANDA, const QString& NRPRODCOMVEN);
    QVariant setCancelaDivisaoItemCMD(const QString& CDFILIAL, const QString& NRVENDAREST,
                                      const QString& NRCOMANDA, const QString& NRPRODCOMVEN);

    // Opens a lookup with the given parameters and answers its rows as a data packet, or the
    // error text in its place.
    QVariant lookupPacket(Statement& query, QueryProvider& provider, QueryParams params);

    // The text that stands for an exception in a service answer.
    QString errorText(const std::exception& error);
    // Rolls back whatever the failed operation wrote and answers the error's text.
    QString failureAnswer(const std::exception& error);

    // Exact cents: each split item's last share takes on its surcharge the cents its shares'
    // TOTALs would drop. Off unless the parameters file turns it on when the module connects.
    void setExactCents(bool on) { m_exactCents = on; }
    bool exactCents() const { return m_exactCents; }

    // Every statement member, in declaration order.
    const QList<Statement*>& statements() const { return m_statements; }

    // Copies the saved rows of one item (or of all, with "T") back into the sale and
    // removes the saved copies.
    void restoreSavedRows(const QString& CDFILIAL, const QString& NRVENDAREST,
                          const QString& NRCOMANDA, const QString& selector);

private:
    QList<Statement*> m_statements;
    bool m_exactCents = false;
};

// The one instance of the process; empty until the screen's start-up creates it.
extern DIVIDIRCONTA_EXPORT TrdmDividirConta* rdmDividirConta;

// Creates rdmDividirConta when it is empty and returns it.
TrdmDividirConta& ensureDataModule();
// Test hook: frees the instance so the next start-up begins from a fresh database.
void resetDataModule();

} // namespace dc
