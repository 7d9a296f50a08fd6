#pragma once

// What the loadable package Pkg_Vok00110 exports to its host.
//
//     QLibrary package("Pkg_Vok00110");
//     using Entry = bool (*)(const QVariant&, const QVariant&);
//     auto entry = reinterpret_cast<Entry>(package.resolve("DividirConta"));
//     const bool shown = entry(itemsPacket, QVariantList{comandaNumber, label,
//     QStringLiteral("2")});
//
// Loading the library runs Initialize (the units' start-ups) and puts the touch windows
// behind the module's message, keypad and picker hooks; unloading runs Finalize.

#include "shared/DividirContaExport.h"

#include <QVariant>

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
// Exported under their C++ names as well: the entry, the screen and picker of the running
// call, the flag of a created screen, and the service's data module.
class TrdmDividirConta;
class TfrmDividirConta;
class TfrmSelecComanda;
DIVIDIRCONTA_EXPORT bool DividirConta(const QVariant& items, const QVariant& arguments);
extern DIVIDIRCONTA_EXPORT TrdmDividirConta* rdmDividirConta;
extern DIVIDIRCONTA_EXPORT TfrmDividirConta* frmDividirConta;
extern DIVIDIRCONTA_EXPORT bool boCriado;
extern DIVIDIRCONTA_EXPORT TfrmSelecComanda* frmSelecComanda;
} // namespace dc
