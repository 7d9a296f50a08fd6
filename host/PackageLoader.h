#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dc {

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

// The loaded package and its entry. The library stays loaded until the process ends: the
// package's data module and windows serve every later call.
class LoadedPackage
{
public:
    // Loads the package at `path` and resolves DividirConta; false with `error` set when either
    // fails.
    bool load(const QString& path, QString* error);
    bool isLoaded() const { return m_entry != nullptr; }

    // Calls DividirConta with the comanda's items packet and the argument list (comanda
    // number, label, split mode "1" or "2"). Only after a successful load.
    bool DividirConta(const QVariant& items, const QVariantList& arguments) const;

private:
    using Entry = bool (*)(const QVariant&, const QVariant&);
    QLibrary m_library;
    Entry m_entry = nullptr;
};

} // namespace dc
