#pragma once

#include <QString>

namespace dc {

// The exact-cents setting of the split, kept by the host in its parameters file
// PARAMETROSPIM.CDS beside its program, as the one-letter flag IDCENTAVOEXATO of the first
// record (a field the file may lack). For example:
//
//   {"fields":[{"name":"CDFILIAL","type":"string","size":4}, ...,
//              {"name":"IDCENTAVOEXATO","type":"string","size":1}],
//    "rows":[["0001", ..., "S"]]}
inline constexpr char pimParametersFile[] = "PARAMETROSPIM.CDS";
inline constexpr char exactCentsFlagField[] = "IDCENTAVOEXATO";

// True when the file at `path` holds "S" in IDCENTAVOEXATO. A missing file, a missing field,
// an empty file or one that cannot be read all mean "N": the screen reports a file it cannot
// read when it starts, and the split keeps its usual cuts meanwhile.
bool exactCentsInParametersFile(const QString& path);

// The same for the parameters file in the running program's folder.
bool exactCentsFromProgramFolder();

} // namespace dc
