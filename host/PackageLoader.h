#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dc {

class TrdmDividirConta;

// The package's file name, as hosts load it (no "lib" prefix).
QString packageFileName();

// Where the package is, first found wins: the file named by the environment variable
// DIVIDIRCONTA_PACKAGE; beside the running program; ../package/ (the build tree); the library
// folder of the install tree. Empty when none has it; `searched` then lists the places tried.
QString findPackageFile(QStringList* searched = nullptr);

// Hands the package its database the way a till does: the package's first connect reads
// DIVIDIRCONTA_CONEXAO from the process environment (programs named KLT.EXE or WEM.EXE read
// DIVIDIRCONTA_CONEXAO_212 instead). Call it before the package connects; once connected, the
// package keeps its connection for the rest of the process.
void handConnectionToPackage(const QString& connectionString);

// The loaded package and the exports a till calls: the entry, making and connecting the
// package's data module, and its items lookup. The library stays loaded until
// the process ends: the package's data module, its one connection and its windows serve every
// later call. A program that also links the service (as `dividirconta` does for its other
// commands) must reach the package's copy only through these, never through its own.
class LoadedPackage
{
public:
    // Loads the package at `path` and resolves the exports below; false with `error` set when
    // either fails.
    bool load(const QString& path, QString* error);
    bool isLoaded() const { return m_entry != nullptr; }

    // Only after a successful load:
    // Makes and connects the package's data module (ConnectDataModule); false with `error` set
    // when the database cannot be reached.
    bool connectDataModule(QString* error) const;
    // The package's getItProdVend on its data module: the items packet or the error's text.
    // Only once connectDataModule succeeded.
    QVariant getItProdVend(const QString& CDFILIAL, const QString& NRVENDAREST,
                           const QString& NRCOMANDA) const;
    // Calls DividirConta with the comanda's items packet and the argument list (comanda
    // number, label, split mode "1" or "2").
    bool DividirConta(const QVariant& items, const QVariantList& arguments) const;

private:
    using Entry = bool (*)(const QVariant&, const QVariant&);
    using ConnectEntry = TrdmDividirConta* (*)(QString*);
    using ItemsEntry = QVariant (TrdmDividirConta::*)(const QString&, const QString&,
                                                      const QString&);
    QLibrary m_library;
    Entry m_entry = nullptr;
    ConnectEntry m_connect = nullptr;
    ItemsEntry m_items = nullptr;
    mutable TrdmDividirConta* m_module = nullptr;
};

} // namespace dc
