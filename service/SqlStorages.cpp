/*
 * Builds the per-server texts of three statements: the SQL Server lines come from the statement
 * catalogue or are written out, and the Oracle lines are a copy with only the lines that use a
 * server-specific function replaced by index.
 */
#include "service/SqlStorages.h"

#include "service/StatementCatalogue.h"

namespace dc {

TADOSqlStorage nrPosMesaStorage()
{
    TADOSqlStorage storage;
    storage.SQLMSSQL = findStatementDef(QStringLiteral("adqNrPosMesa")).lines;
    storage.SQLORACLE = storage.SQLMSSQL;
    // Index 3 is the CHARINDEX line; INSTR takes its arguments the other way round, so both test
    // whether the comanda number occurs inside the P_NRCOMANDA text.
    storage.SQLORACLE[3] = QStringLiteral("   AND INSTR(:P_NRCOMANDA, C.NRCOMANDA) > 0");
    return storage;
}

TADOSqlStorage valComandaStorage()
{
    TADOSqlStorage storage;
    const QStringList lines = findStatementDef(QStringLiteral("adqValComanda")).lines;
    storage.SQLMSSQL = lines.mid(0, 9); // the trailing blank line is not kept here
    storage.SQLORACLE = storage.SQLMSSQL;
    storage.SQLORACLE[8] =
        QStringLiteral("   AND SUBSTR(CO.DSCOMANDA,1,3) NOT IN ('RES','PKR','DLV')");
    return storage;
}

TADOSqlStorage insItComandaEstStorage()
{
    TADOSqlStorage storage;
    storage.InsertCmdMSSQL = {
        QStringLiteral("INSERT INTO ITCOMANDAEST"),
        QStringLiteral(
            "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST,"),
        QStringLiteral(" VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST)"),
        QString(),
        QStringLiteral(
            "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, ROUND(QTPROCOMEST / :NRPOSICAO, 3, 1), VRPRECCOMEST,"),
        QStringLiteral(
            "       ROUND(VRDESITCOMEST / :NRPOSICAO, 2, 1), TXPRODCOMVENEST, DSOBSPEDDIGEST"),
        QStringLiteral("  FROM ITCOMANDAEST"),
        QStringLiteral(" WHERE CDFILIAL     = :CDFILIAL"),
        QStringLiteral("   AND NRVENDAREST  = :NRVENDAREST"),
        QStringLiteral("   AND NRCOMANDA    = :NRCOMANDA"),
        QStringLiteral("   AND NRPRODCOMVEN = :NRPRODCOMVEN_OLD"),
    };
    // The Oracle text differs in its truncation function only.
    storage.InsertCmdORA = storage.InsertCmdMSSQL;
    // Indexes 4 and 5 are the SELECT lines (index 3 is the blank line); TRUNC(x, 3) cuts like
    // ROUND(x, 3, 1), so 1 / 3 gives 0.333 on both servers.
    storage.InsertCmdORA[4] = QStringLiteral(
        "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, TRUNC(QTPROCOMEST / :NRPOSICAO, 3), VRPRECCOMEST,");
    storage.InsertCmdORA[5] = QStringLiteral(
        "       TRUNC(VRDESITCOMEST / :NRPOSICAO, 2), TXPRODCOMVENEST, DSOBSPEDDIGEST");
    return storage;
}

} // namespace dc
