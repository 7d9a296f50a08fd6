#pragma once

#include <QStringList>

namespace dc {

// The package's units in the loader's order. Start-up runs each unit's start-up once, however
// often it is entered; shut-down runs the shut-downs in the reverse order, once each.
void startPackageUnits();
void stopPackageUnits();

// The units whose start-up (or shut-down) has run, in the order they ran; also written to
// the "dividirconta.units" logging category so a host can follow the loader.
QStringList startedUnits();

} // namespace dc
