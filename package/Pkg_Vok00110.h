#pragma once

// What the loadable package Pkg_Vok00110 exports to its host; it compiles with Qt Core alone.
// A host links the package or loads it at run time and, on a till:
//
//     qputenv("DIVIDIRCONTA_CONEXAO", "Provider=SQLite;Data Source=/caminho/vendas.db");
//     QString error;
//     dc::TrdmDividirConta* module = dc::ConnectDataModule(&error); // nullptr: see error
//     const QVariant items = module->getItProdVend("0001", "0000000001", "0000000101");
//     const bool shown = DividirConta(items, QVariantList{"0000000101", "0000000012", "2"});
//
// Loading the library runs Initialize (the units' start-ups) and puts the touch windows
// behind the module's message, keypad and picker hooks; unloading runs Finalize. The split
// screen's and the picker's classes export their event handlers as symbols only; they are not
// declared here.

#include "shared/DividirContaExport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

extern "C" {

// Shows the split-bill screen for one comanda and answers true when it was shown and
// closed; see dc::DividirConta.
DIVIDIRCONTA_EXPORT bool DividirConta(const QVariant& items, const QVariant& arguments);

// The units' start-ups in the loader's order, each once however often it is entered.
DIVIDIRCONTA_EXPORT void Initialize();
// Their shut-downs, in the reverse order.
DIVIDIRCONTA_EXPORT void Finalize();
}

namespace dc {

class TfrmDividirConta;
class TfrmSelecComanda;

// The service's data module as a host sees it: the one instance of the process, made and
// connected by ConnectDataModule, and the operations it exports. Its members stay inside the
// package, so a host never creates, copies or destroys one; it only calls these through the
// pointer it is given. Failures come back as values, never as exceptions.
class TrdmDividirConta
{
public:
    TrdmDividirConta() = delete;
    TrdmDividirConta(const TrdmDividirConta&) = delete;
    TrdmDividirConta& operator=(const TrdmDividirConta&) = delete;

    // The comanda's items as a data packet (the shape DividirConta takes), or the database
    // error's text in its place.
    DIVIDIRCONTA_EXPORT QVariant getItProdVend(const QString& CDFILIAL, const QString& NRVENDAREST,
                                               const QString& NRCOMANDA);
    // Puts one split item back (by positions, by comandas): true, false when refused, or the
    // error's text.
    DIVIDIRCONTA_EXPORT QVariant setCancelaDivisaoItem(const QString& CDFILIAL,
                                                       const QString& NRVENDAREST,
                                                       const QString& NRCOMANDA,
                                                       const QString& NRPRODCOMVEN);
    DIVIDIRCONTA_EXPORT QVariant setCancelaDivisaoItemCMD(const QString& CDFILIAL,
                                                          const QString& NRVENDAREST,
                                                          const QString& NRCOMANDA,
                                                          const QString& NRPRODCOMVEN);
};

// The one instance; empty until ConnectDataModule or the first DividirConta makes it.
extern DIVIDIRCONTA_EXPORT TrdmDividirConta* rdmDividirConta;

// Makes rdmDividirConta when it is empty and connects it, choosing the connection string by
// the module's own rules (DIVIDIRCONTA_CONEXAO, DIVIDIRCONTA_CONEXAO_212 for KLT.EXE and
// WEM.EXE, the file dividirconta.conexao or dividirconta.db beside the program). Answers the
// instance, which DividirConta then reuses; nullptr, with the failure's text in `error`, when
// the database cannot be reached.
DIVIDIRCONTA_EXPORT TrdmDividirConta* ConnectDataModule(QString* error = nullptr);

// The entry under its C++ name.
DIVIDIRCONTA_EXPORT bool DividirConta(const QVariant& items, const QVariant& arguments);

// Lookups on rdmDividirConta's connection; each answers the database error's text in place
// of its value.
// Highest position number of the tables of the comandas whose numbers occur in `comandas`.
DIVIDIRCONTA_EXPORT QString getNrPosMesa(const QString& CDFILIAL, const QString& comandas);
// The comandas of the branch and store labelled DSCOMANDA that may receive a split, as a data
// packet (DSCOMANDA, NRCOMANDA, CDFILIAL, NRVENDAREST).
DIVIDIRCONTA_EXPORT QVariant getValComanda(const QString& CDFILIAL, const QString& CDLOJA,
                                           const QString& DSCOMANDA);
// True while rows moved out of this comanda by a split into comandas still exist.
DIVIDIRCONTA_EXPORT QVariant Vd_ComandaOrigem(const QString& CDFILIAL, const QString& NRCOMANDA);

// The splits: answer [refreshed items packet, refused products text] or the error's text.
DIVIDIRCONTA_EXPORT QVariant setDividirConta(const QVariant& items, const QVariant& positions);
DIVIDIRCONTA_EXPORT QVariant setDividirContaCMD(const QVariant& items, const QVariant& targets,
                                                const QString& originLabel);
// The undos of a whole comanda: true (holder[0] then holds the refreshed items), false when
// refused, or the error's text. `holder` has two elements.
DIVIDIRCONTA_EXPORT QVariant setCancelaDivisao(const QString& CDFILIAL, const QString& NRVENDAREST,
                                               const QString& NRCOMANDA, QVariantList& holder);
DIVIDIRCONTA_EXPORT QVariant setCancelaDivisaoCMD(const QString& CDFILIAL,
                                                  const QString& NRVENDAREST,
                                                  const QString& NRCOMANDA, QVariantList& holder);

// The comanda picker: the chosen comandas as a data packet, the main comanda `label` first,
// or null when the operator gave up.
DIVIDIRCONTA_EXPORT QVariant SelecComanda(const QString& label);

// The screen and picker of the call in progress, and the flag of a created screen.
extern DIVIDIRCONTA_EXPORT TfrmDividirConta* frmDividirConta;
extern DIVIDIRCONTA_EXPORT bool boCriado;
extern DIVIDIRCONTA_EXPORT TfrmSelecComanda* frmSelecComanda;

} // namespace dc
