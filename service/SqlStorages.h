#pragma once

#include "platform/hostlib/SqlStorage.h"

namespace dc {

// Per-server texts of the three statements that differ between Oracle and SQL Server.
TADOSqlStorage nrPosMesaStorage();
TADOSqlStorage valComandaStorage();
TADOSqlStorage insItComandaEstStorage();

} // namespace dc
