#pragma once

#include <QString>

namespace dc {

// The prepare-time rewrite of SQL Server calls another engine lacks, outside literals, quoted
// names and comments: CONVERT(VARCHAR[(n)], x) -> SUBSTR(CAST(x AS TEXT), 1, n) (30 for a bare
// VARCHAR, as SQL Server cuts), and with `ifNull` ISNULL( -> IFNULL( in the writer's letter case.
QString rewriteSqlServerCalls(const QString& text, bool ifNull);

} // namespace dc
