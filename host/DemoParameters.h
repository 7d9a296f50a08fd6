#pragma once

#include <QString>

namespace dc {

// The demo restaurant's parameters as a till keeps them: branch 0001, store 01, the couvert
// product 0000000009 (see db/demo.sql).
QByteArray demoParametersFile();

// Writes the demo parameters file PARAMETROSPIM.CDS into the running program's folder, where
// the package reads it for every program started from there (dividirconta and the demo host
// live side by side). Replaces the file in one step, so a reader never sees half of it.
// False with `error` set when the folder cannot take it.
bool writeDemoParametersFile(QString* path, QString* error);

} // namespace dc
