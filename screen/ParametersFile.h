#pragma once

#include <QString>

namespace dc {

class MemoryTable;

// The host's parameters file PARAMETROSPIM.CDS, kept beside the host program as a saved
// in-memory table (the JSON packet form). The screen needs the five text fields of its first
// record; other fields and records are the host's own. For example:
//
//   {"fields":[{"name":"CDFILIAL","type":"string","size":4},
//              {"name":"CDLOJA","type":"string","size":4},
//              {"name":"CDPRODCOUVER","type":"string","size":10},
//              {"name":"CDPRODCONSUM","type":"string","size":10},
//              {"name":"CDPRODCONSUF","type":"string","size":10}],
//    "rows":[["0001","01","0000000009","",""]]}
inline constexpr char parametersFileName[] = "PARAMETROSPIM.CDS";

struct PimParameters
{
    QString CDPRODCONSUM;
    QString CDPRODCONSUF;
    QString CDPRODCOUVER;
    QString CDFILIAL;
    QString CDLOJA;
};

// The file's path in the running program's folder.
QString parametersFilePath();

// Loads the file into `table` and reads the five fields, as text, from its first record (a
// file with no record gives empty texts). A missing file is not an error: the answer is false
// and both arguments are left alone. A file that cannot be read or lacks one of the five
// fields throws ModuleError (BadPacket).
bool readParametersFile(MemoryTable& table, PimParameters& parameters);

} // namespace dc
