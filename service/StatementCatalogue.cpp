/*
 * Keeps the split and undo statements as named definitions in three function-local static lists,
 * each holding its kind, its SQL Server lines and its parameters in text order. findStatementDef
 * looks a name up across the lists. Per-engine maps override a few texts: the embedded engine gets
 * other delete texts, PostgreSQL a locking read, and SQL Server a lock hint after a FROM line.
 * engineLines picks a dialect's override or falls back to the definition's own lines, and
 * hasEngineTexts tells whether any dialect overrides a name. The override maps built from
 * catalogue texts call findStatementDef while they are built.
 */
#include "service/StatementCatalogue.h"

#include "platform/db/engine/SqlServerEngine.h"

#include <stdexcept>

// The statement texts are the SQL Server texts, line by line, exactly as they run there;
// other engines get them through the dialect rewrite at prepare time. Parameters are
// listed in the order they occur in the text, a repeated name at each of its places.

namespace dc {

// The lookup queries. adqNrPosMesa returns the highest NRPOSICAOMESA over the sales of the
// branch's comandas whose number occurs anywhere in the P_NRCOMANDA text, a substring test:
// comanda 12 matches the text 0123. adqItProdVend lists a comanda's items with product code and
// name, leaving out status 6 and 7, and adds an IDCHECK column fixed at 'N', the field a split
// request marks with 'S'. adqValComanda finds a comanda by its label in one store, leaving out
// status 4 and labels beginning RES, PKR or DLV. adqVdComandaOri tells whether any share in the
// branch names the comanda as its origin.
const QList<StatementDef>& lookupStatements()
{
    // Built once, on the first call. adqValComanda's last line is a single space, which
    // valComandaStorage leaves out when it copies the lines. Parameters prefixed P_ belong to
    // queries; commands use the bare column names.
    static const QList<StatementDef> defs{
        {QStringLiteral("adqNrPosMesa"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT MAX(NRPOSICAOMESA) AS NRPOSICAOMESA"),
             QStringLiteral("  FROM VENDAREST V, COMANDAVEN C"),
             QStringLiteral(" WHERE C.CDFILIAL    = :P_CDFILIAL"),
             QStringLiteral("   AND CHARINDEX(C.NRCOMANDA, :P_NRCOMANDA) > 0"),
             QStringLiteral("   AND C.CDFILIAL    = V.CDFILIAL"),
             QStringLiteral("   AND C.NRVENDAREST = V.NRVENDAREST"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqItProdVend"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT I.CDFILIAL, I.NRVENDAREST, I.NRCOMANDA, I.NRPRODCOMVEN, I.CDPRODUTO, I.QTPRODCOMVEN, I.VRPRECCOMVEN, I.VRDESCCOMVEN,"),
             QStringLiteral(
                 "       I.NRLUGARMESA, P.CDARVPROD, P.NMPRODUTO, P.IDCOBTXSERV, I.NRMESADSCOMORIT, I.VRACRCOMVEN, I.CDVENDEDOR AS CDVENDEDORITEM,"),
             QStringLiteral(
                 "       CONVERT(VARCHAR, I.TXPRODCOMVEN) AS TXPRODCOMVEN, ' ' AS IDPROMO, I.CDPRODPROMOCAO, 'N' AS IDCHECK, I.IDDIVIDECONTA,"),
             QStringLiteral("       I.NRSEQPRODCOM"),
             QStringLiteral("  FROM ITCOMANDAVEN I, PRODUTO P"),
             QStringLiteral(" WHERE I.CDFILIAL    = :P_CDFILIAL"),
             QStringLiteral("   AND I.NRVENDAREST = :P_NRVENDAREST"),
             QStringLiteral("   AND I.NRCOMANDA   = :P_NRCOMANDA"),
             QStringLiteral("   AND I.CDPRODUTO   = P.CDPRODUTO"),
             QStringLiteral("   AND I.IDSTPRCOMVEN NOT IN ('6','7')"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqValComanda"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT CO.DSCOMANDA, CO.NRCOMANDA, VE.CDFILIAL, VE.NRVENDAREST"),
             QStringLiteral("  FROM VENDAREST VE, COMANDAVEN CO"),
             QStringLiteral(" WHERE VE.CDFILIAL    = :P_CDFILIAL"),
             QStringLiteral("   AND VE.CDLOJA      = :P_CDLOJA"),
             QStringLiteral("   AND CO.DSCOMANDA   = :P_DSCOMANDA"),
             QStringLiteral("   AND VE.CDFILIAL    = CO.CDFILIAL"),
             QStringLiteral("   AND VE.NRVENDAREST = CO.NRVENDAREST"),
             QStringLiteral("   AND CO.IDSTCOMANDA <> '4'"),
             QStringLiteral("   AND SUBSTRING(CO.DSCOMANDA,1,3) NOT IN ('RES','PKR','DLV')"),
             QStringLiteral(" "),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_CDLOJA"), ParamType::Text},
             {QStringLiteral("P_DSCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqVdComandaOri"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT 1"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("   AND NRCOMANDAORI  = :P_NRCOMANDA"),
             QStringLiteral("   AND IDDIVIDECONTA = 'S'"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
    };
    // Returned by reference: the list lives until the program ends, so the StatementDef references
    // findStatementDef hands out stay valid.
    return defs;
}

// The statements a split and its undo run. acmInsItCmdVenOrig and acmInsItCmdEstOrig copy an item
// row and its component rows unchanged into ITCMDVENORIG and ITCMDESTORIG for undo.
// acmInsItComandaVen and acmInsItComandaEst write a share into the item's own comanda under a new
// item number, with a bound seat, marked IDDIVIDECONTA 'S' and with NRPRODORIG naming the source
// item. The Cmd and CMD statements do the same for shares written into other comandas, which
// record DSCOMANDAORI, NRCOMANDAORI and NRPRODCOMORI instead and take the target keys from
// parameters rather than from the source row.
const QList<StatementDef>& catalogueStatements()
{
    // Where a text ends in OR (:X = 'T'), binding the item number T widens it from one item to all
    // shares or saved rows of the comanda, so that name is listed twice. Component shares divide
    // QTPROCOMEST and VRDESITCOMEST by NRPOSICAO and truncate through ROUND with a nonzero third
    // argument: 1 over 3 gives 0.333 in each, 0.999 in all. acmUpdAcertaTotal adds the bound
    // amounts to one row's quantity, discount and surcharge.
    static const QList<StatementDef> defs{
        {QStringLiteral("acmInsItCmdVenOrig"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCMDVENORIG"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, NRPEDIDOPIM)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, NRPEDIDOPIM"),
             QStringLiteral("FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItCmdEstOrig"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCMDESTORIG"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST"),
             QStringLiteral("FROM ITCOMANDAEST"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItComandaVen"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAVEN"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, NRPRODORIG, NRPEDIDOPIM)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, :QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, :VRDESCCOMVEN, :NRLUGARMESA, :DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, :VRACRCOMVEN, NRSEQPRODCOM, :NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, 'S', :NRPRODCOMVEN_OLD, NRPEDIDOPIM"),
             QStringLiteral("FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN_OLD"),
         },
         {
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("QTPRODCOMVEN"), ParamType::Float},
             {QStringLiteral("VRDESCCOMVEN"), ParamType::Float},
             {QStringLiteral("NRLUGARMESA"), ParamType::Text},
             {QStringLiteral("DTHRINCOMVEN"), ParamType::DateTime},
             {QStringLiteral("VRACRCOMVEN"), ParamType::Float},
             {QStringLiteral("NRSEQPRODCUP"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItComandaEst"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAEST"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, ROUND(QTPROCOMEST / :NRPOSICAO, 3, 1), VRPRECCOMEST, ROUND(VRDESITCOMEST / :NRPOSICAO, 2, 1), TXPRODCOMVENEST, DSOBSPEDDIGEST"),
             QStringLiteral("FROM ITCOMANDAEST"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN_OLD"),
         },
         {
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPOSICAO"), ParamType::Float},
             {QStringLiteral("NRPOSICAO"), ParamType::Float},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaTotal"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT SUM(ISNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN, SUM(ISNULL(VRACRCOMVEN,0)) AS VRACRCOMVEN,"),
             QStringLiteral("       SUM(ISNULL(QTPRODCOMVEN,0)) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE (CDFILIAL      = :P_CDFILIAL   )"),
             QStringLiteral("   AND (NRVENDAREST   = :P_NRVENDAREST)"),
             QStringLiteral("   AND (NRCOMANDA     = :P_NRCOMANDA  )"),
             QStringLiteral("   AND (IDDIVIDECONTA = 'S'           )"),
             QStringLiteral("   AND ((NRPRODORIG = :P_NRPRODORIG) OR (:P_NRPRODORIG = 'T'))"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_NRPRODORIG"), ParamType::Text},
             {QStringLiteral("P_NRPRODORIG"), ParamType::Text},
         }},
        {QStringLiteral("acmUpdAcertaTotal"),
         StatementKind::Command,
         {
             QStringLiteral("UPDATE ITCOMANDAVEN"),
             QStringLiteral("SET QTPRODCOMVEN = QTPRODCOMVEN + :QTPRODCOMVEN,"),
             QStringLiteral("VRDESCCOMVEN = VRDESCCOMVEN + :VRDESCCOMVEN,"),
             QStringLiteral("VRACRCOMVEN = VRACRCOMVEN + :VRACRCOMVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN"),
         },
         {
             {QStringLiteral("QTPRODCOMVEN"), ParamType::Float},
             {QStringLiteral("VRDESCCOMVEN"), ParamType::Float},
             {QStringLiteral("VRACRCOMVEN"), ParamType::Float},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaTotalItem"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT NRPRODCOMVEN, (ROUND(QTPRODCOMVEN * VRPRECCOMVEN,2,2) - ISNULL(VRDESCCOMVEN,0) + ISNULL(VRACRCOMVEN,0)) AS VRTOTAL"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE (CDFILIAL      = :P_CDFILIAL   )"),
             QStringLiteral("   AND (NRVENDAREST   = :P_NRVENDAREST)"),
             QStringLiteral("   AND (NRCOMANDA     = :P_NRCOMANDA  )"),
             QStringLiteral("   AND (IDDIVIDECONTA = 'S'           )"),
             QStringLiteral("   AND (NRPRODORIG    = :P_NRPRODORIG )"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_NRPRODORIG"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItComandaEst"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE "),
             QStringLiteral("FROM ITCOMANDAEST"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItComandaVen"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE "),
             QStringLiteral("FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN "),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmUpdNrPesMesaVen"),
         StatementKind::Command,
         {
             QStringLiteral("UPDATE VENDAREST"),
             QStringLiteral(
                 "   SET NRPESMESAVEN = (SELECT COUNT(DISTINCT NRLUGARMESA) AS NRLUGARMESA "),
             QStringLiteral("                         FROM ITCOMANDAVEN "),
             QStringLiteral("                        WHERE CDFILIAL    = :CDFILIAL"),
             QStringLiteral("                          AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("                          AND NRCOMANDA   = :NRCOMANDA)"),
             QStringLiteral(" WHERE CDFILIAL     = :CDFILIAL"),
             QStringLiteral("   AND NRVENDAREST  = :NRVENDAREST"),
             QStringLiteral(
                 "   AND NRPESMESAVEN < (SELECT COUNT(DISTINCT NRLUGARMESA) AS NRLUGARMESA "),
             QStringLiteral("                         FROM ITCOMANDAVEN "),
             QStringLiteral("                        WHERE CDFILIAL    = :CDFILIAL"),
             QStringLiteral("                          AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("                          AND NRCOMANDA   = :NRCOMANDA)"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaOrigem"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT SUM(ISNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN, SUM(ISNULL(VRACRCOMVEN,0)) AS VRACRCOMVEN,"),
             QStringLiteral("       SUM(ISNULL(QTPRODCOMVEN,0)) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCMDVENORIG"),
             QStringLiteral(" WHERE (CDFILIAL    = :P_CDFILIAL   )"),
             QStringLiteral("   AND (NRVENDAREST = :P_NRVENDAREST)"),
             QStringLiteral("   AND (NRCOMANDA   = :P_NRCOMANDA  )"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItComandaEstDiv"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCOMANDAEST"),
             QStringLiteral("WHERE EXISTS (SELECT 1"),
             QStringLiteral("               FROM ITCOMANDAVEN"),
             QStringLiteral("              WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("                AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("                AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("                AND IDDIVIDECONTA = 'S'"),
             QStringLiteral(
                 "                AND ((NRPRODORIG = :NRPRODORIG) OR (:NRPRODORIG = 'T'))"),
             QStringLiteral("                AND CDFILIAL = ITCOMANDAEST.CDFILIAL"),
             QStringLiteral("                AND NRVENDAREST = ITCOMANDAEST.NRVENDAREST"),
             QStringLiteral("                AND NRCOMANDA = ITCOMANDAEST.NRCOMANDA"),
             QStringLiteral("                AND NRPRODCOMVEN = ITCOMANDAEST.NRPRODCOMVEN)"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODORIG"), ParamType::Text},
             {QStringLiteral("NRPRODORIG"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItensDivididos"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("AND ((NRPRODORIG = :NRPRODORIG) OR (:NRPRODORIG = 'T'))   "),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODORIG"), ParamType::Text},
             {QStringLiteral("NRPRODORIG"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItensOriginais"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAVEN"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD,NRPEDIDOPIM)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, NRPEDIDOPIM"),
             QStringLiteral("FROM ITCMDVENORIG"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND ((NRPRODCOMVEN = :NRPRODCOMVEN) OR (:NRPRODCOMVEN = 'T'))"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItComandaEstOri"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAEST"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST"),
             QStringLiteral("FROM ITCMDESTORIG"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND ((NRPRODCOMVEN = :NRPRODCOMVEN) OR (:NRPRODCOMVEN = 'T'))"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItensOriginais"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCMDVENORIG"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND ((NRPRODCOMVEN = :NRPRODCOMVEN) OR (:NRPRODCOMVEN = 'T'))  "),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItComandaVenCmd"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAVEN"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, NRPEDIDOPIM, DSCOMANDAORI, NRCOMANDAORI, NRPRODCOMORI)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT :CDFILIAL, :NRVENDAREST, :NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, :QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, :VRDESCCOMVEN, NRLUGARMESA, :DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, :VRACRCOMVEN, NRSEQPRODCOM, :NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, 'S', NRPEDIDOPIM, :DSCOMANDAORI, :NRCOMANDA_OLD, :NRPRODCOMVEN_OLD"),
             QStringLiteral("FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL_OLD"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST_OLD"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA_OLD"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN_OLD"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("QTPRODCOMVEN"), ParamType::Float},
             {QStringLiteral("VRDESCCOMVEN"), ParamType::Float},
             {QStringLiteral("DTHRINCOMVEN"), ParamType::DateTime},
             {QStringLiteral("VRACRCOMVEN"), ParamType::Float},
             {QStringLiteral("NRSEQPRODCUP"), ParamType::Text},
             {QStringLiteral("DSCOMANDAORI"), ParamType::Text},
             {QStringLiteral("NRCOMANDA_OLD"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
             {QStringLiteral("CDFILIAL_OLD"), ParamType::Text},
             {QStringLiteral("NRVENDAREST_OLD"), ParamType::Text},
             {QStringLiteral("NRCOMANDA_OLD"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
         }},
        {QStringLiteral("acmInsItComandaEstCmd"),
         StatementKind::Command,
         {
             QStringLiteral("INSERT INTO ITCOMANDAEST"),
             QStringLiteral(
                 "(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST)"),
             QStringLiteral(""),
             QStringLiteral(
                 "SELECT :CDFILIAL, :NRVENDAREST, :NRCOMANDA, :NRPRODCOMVEN, CDPRODUTO, ROUND(QTPROCOMEST / :NRPOSICAO, 3, 1), VRPRECCOMEST, ROUND(VRDESITCOMEST / :NRPOSICAO, 2, 1), TXPRODCOMVENEST, DSOBSPEDDIGEST"),
             QStringLiteral("FROM ITCOMANDAEST"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL_OLD"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST_OLD"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA_OLD"),
             QStringLiteral("AND NRPRODCOMVEN = :NRPRODCOMVEN_OLD"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPOSICAO"), ParamType::Float},
             {QStringLiteral("NRPOSICAO"), ParamType::Float},
             {QStringLiteral("CDFILIAL_OLD"), ParamType::Text},
             {QStringLiteral("NRVENDAREST_OLD"), ParamType::Text},
             {QStringLiteral("NRCOMANDA_OLD"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN_OLD"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaTotalCMD"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT SUM(ISNULL(VRDESCCOMVEN,0)) AS VRDESCCOMVEN, SUM(ISNULL(VRACRCOMVEN,0)) AS VRACRCOMVEN,"),
             QStringLiteral("       SUM(ISNULL(QTPRODCOMVEN,0)) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE (CDFILIAL      = :P_CDFILIAL    )"),
             QStringLiteral("   AND (NRCOMANDAORI  = :P_NRCOMANDAORI)"),
             QStringLiteral("   AND (IDDIVIDECONTA = 'S'            )"),
             QStringLiteral("   AND ((NRPRODCOMORI = :P_NRPRODCOMORI) OR (:P_NRPRODCOMORI = 'T'))"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDAORI"), ParamType::Text},
             {QStringLiteral("P_NRPRODCOMORI"), ParamType::Text},
             {QStringLiteral("P_NRPRODCOMORI"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaTotalItemCMD"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, (ROUND(QTPRODCOMVEN * VRPRECCOMVEN,2,2) - ISNULL(VRDESCCOMVEN,0) + ISNULL(VRACRCOMVEN,0)) AS VRTOTAL"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE (CDFILIAL      = :P_CDFILIAL    )"),
             QStringLiteral("   AND (NRCOMANDAORI  = :P_NRCOMANDAORI)"),
             QStringLiteral("   AND (IDDIVIDECONTA = 'S'            )"),
             QStringLiteral("   AND (NRPRODCOMORI  = :P_NRPRODCOMORI)"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDAORI"), ParamType::Text},
             {QStringLiteral("P_NRPRODCOMORI"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItCmdEstCMD"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCOMANDAEST"),
             QStringLiteral("WHERE EXISTS (SELECT 1"),
             QStringLiteral("               FROM ITCOMANDAVEN"),
             QStringLiteral("              WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("                AND NRCOMANDAORI = :NRCOMANDAORI"),
             QStringLiteral("                AND IDDIVIDECONTA = 'S'"),
             QStringLiteral(
                 "                AND ((NRPRODCOMORI = :NRPRODCOMORI) OR (:NRPRODCOMORI = 'T'))"),
             QStringLiteral("                AND CDFILIAL = ITCOMANDAEST.CDFILIAL"),
             QStringLiteral("                AND NRVENDAREST = ITCOMANDAEST.NRVENDAREST"),
             QStringLiteral("                AND NRCOMANDA = ITCOMANDAEST.NRCOMANDA"),
             QStringLiteral("                AND NRPRODCOMVEN = ITCOMANDAEST.NRPRODCOMVEN)"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRCOMANDAORI"), ParamType::Text},
             {QStringLiteral("NRPRODCOMORI"), ParamType::Text},
             {QStringLiteral("NRPRODCOMORI"), ParamType::Text},
         }},
        {QStringLiteral("acmDelItCmdVenCMD"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCOMANDAVEN"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRCOMANDAORI = :NRCOMANDAORI"),
             QStringLiteral("AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("AND ((NRPRODCOMORI = :NRPRODCOMORI) OR (:NRPRODCOMORI = 'T'))"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRCOMANDAORI"), ParamType::Text},
             {QStringLiteral("NRPRODCOMORI"), ParamType::Text},
             {QStringLiteral("NRPRODCOMORI"), ParamType::Text},
         }},
    };
    // adqValidaTotalItem gives each share's line value: quantity times price truncated to cents,
    // less discount, plus surcharge, with a null discount or surcharge as 0; 0.333 at 10.00 gives
    // 3.33, less 0.50 gives 2.83. acmUpdNrPesMesaVen raises the sale's NRPESMESAVEN to the number
    // of distinct seats among the comanda's items and never lowers it: with 4 seats over a count
    // of 3 it sets 4, over a count of 5 it changes nothing.
    return defs;
}

// Statements guarding the split and its undo. adqStoredItem reads one item's amounts, price and
// seat under the same status filter as adqItProdVend. adqTargetComanda counts the comanda rows
// with the given keys. acmDelSavedComponents drops one item's saved component rows, or all of the
// comanda's when the item number is T. acmDelOrphanSavedComponents drops the comanda's saved
// component rows whose saved item row is gone.
const QList<StatementDef>& safeguardStatements()
{
    // adqShareKinds counts, for one comanda, the shares it holds with no origin comanda, the
    // shares anywhere in the branch naming it as origin, those of them held in another comanda,
    // and the shares it holds that came from a different comanda; ISNULL(x, '') = '' treats a null
    // and an empty origin alike. adqValidaTotalPosicao sums the quantities of the first kind only.
    // adqSavedRowKinds lists each saved row, ordered by item number, with S or N flags for whether
    // position shares or sent shares still come from it.
    static const QList<StatementDef> defs{
        {QStringLiteral("adqStoredItem"),
         StatementKind::Query,
         {
             QStringLiteral(
                 "SELECT QTPRODCOMVEN, VRDESCCOMVEN, VRACRCOMVEN, VRPRECCOMVEN, NRLUGARMESA"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL     = :CDFILIAL"),
             QStringLiteral("   AND NRVENDAREST  = :NRVENDAREST"),
             QStringLiteral("   AND NRCOMANDA    = :NRCOMANDA"),
             QStringLiteral("   AND NRPRODCOMVEN = :NRPRODCOMVEN"),
             QStringLiteral("   AND IDSTPRCOMVEN NOT IN ('6','7')"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("acmDelSavedComponents"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCMDESTORIG"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND ((NRPRODCOMVEN = :NRPRODCOMVEN) OR (:NRPRODCOMVEN = 'T'))"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
             {QStringLiteral("NRPRODCOMVEN"), ParamType::Text},
         }},
        {QStringLiteral("adqTargetComanda"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT COUNT(*) AS QTCOMANDA"),
             QStringLiteral("  FROM COMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL    = :CDFILIAL"),
             QStringLiteral("   AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("   AND NRCOMANDA   = :NRCOMANDA"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("acmDelOrphanSavedComponents"),
         StatementKind::Command,
         {
             QStringLiteral("DELETE FROM ITCMDESTORIG"),
             QStringLiteral("WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("AND NOT EXISTS (SELECT 1"),
             QStringLiteral("                  FROM ITCMDVENORIG"),
             QStringLiteral("                 WHERE ITCMDVENORIG.CDFILIAL = ITCMDESTORIG.CDFILIAL"),
             QStringLiteral(
                 "                   AND ITCMDVENORIG.NRVENDAREST = ITCMDESTORIG.NRVENDAREST"),
             QStringLiteral(
                 "                   AND ITCMDVENORIG.NRCOMANDA = ITCMDESTORIG.NRCOMANDA"),
             QStringLiteral(
                 "                   AND ITCMDVENORIG.NRPRODCOMVEN = ITCMDESTORIG.NRPRODCOMVEN)"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
         }},
        // An undo on a comanda that holds shares of both kinds keeps to its own kind: these
        // tell the kinds apart. A share moved by a split into comandas names the comanda it
        // came from; every other share of a comanda is one of a split among its positions.
        {QStringLiteral("adqShareKinds"),
         StatementKind::Query,
         {
             // Each count reaches its rows through an index (the comanda's keys, or the origin
             // comanda): an OR of the two would visit every item row of the branch.
             QStringLiteral("SELECT (SELECT COUNT(*)"),
             QStringLiteral("          FROM ITCOMANDAVEN"),
             QStringLiteral("         WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("           AND NRVENDAREST   = :P_NRVENDAREST"),
             QStringLiteral("           AND NRCOMANDA     = :P_NRCOMANDA"),
             QStringLiteral("           AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("           AND ISNULL(NRCOMANDAORI, '') = '') AS QTPARTESPOSICAO,"),
             QStringLiteral("       (SELECT COUNT(*)"),
             QStringLiteral("          FROM ITCOMANDAVEN"),
             QStringLiteral("         WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("           AND NRCOMANDAORI  = :P_NRCOMANDA"),
             QStringLiteral("           AND IDDIVIDECONTA = 'S') AS QTPARTESENVIADAS,"),
             QStringLiteral("       (SELECT COUNT(*)"),
             QStringLiteral("          FROM ITCOMANDAVEN"),
             QStringLiteral("         WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("           AND NRCOMANDAORI  = :P_NRCOMANDA"),
             QStringLiteral("           AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("           AND NOT (NRVENDAREST = :P_NRVENDAREST"),
             QStringLiteral("                    AND NRCOMANDA = :P_NRCOMANDA)) AS QTPARTESFORA,"),
             QStringLiteral("       (SELECT COUNT(*)"),
             QStringLiteral("          FROM ITCOMANDAVEN"),
             QStringLiteral("         WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("           AND NRVENDAREST   = :P_NRVENDAREST"),
             QStringLiteral("           AND NRCOMANDA     = :P_NRCOMANDA"),
             QStringLiteral("           AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("           AND ISNULL(NRCOMANDAORI, '') <> ''"),
             QStringLiteral("           AND NRCOMANDAORI <> :P_NRCOMANDA) AS QTPARTESRECEBIDAS"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqValidaTotalPosicao"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT SUM(ISNULL(QTPRODCOMVEN,0)) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("   AND NRVENDAREST   = :P_NRVENDAREST"),
             QStringLiteral("   AND NRCOMANDA     = :P_NRCOMANDA"),
             QStringLiteral("   AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("   AND ISNULL(NRCOMANDAORI, '') = ''"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        // Each saved row of the comanda, and whether shares of either kind still come from it.
        {QStringLiteral("adqSavedRowKinds"),
         StatementKind::Query,
         {
             QStringLiteral("SELECT O.NRPRODCOMVEN, ISNULL(O.QTPRODCOMVEN,0) AS QTPRODCOMVEN,"),
             QStringLiteral("       CASE WHEN EXISTS (SELECT 1"),
             QStringLiteral("                           FROM ITCOMANDAVEN S"),
             QStringLiteral("                          WHERE S.CDFILIAL      = O.CDFILIAL"),
             QStringLiteral("                            AND S.NRVENDAREST   = O.NRVENDAREST"),
             QStringLiteral("                            AND S.NRCOMANDA     = O.NRCOMANDA"),
             QStringLiteral("                            AND S.IDDIVIDECONTA = 'S'"),
             QStringLiteral("                            AND S.NRPRODORIG    = O.NRPRODCOMVEN"),
             QStringLiteral("                            AND ISNULL(S.NRCOMANDAORI, '') = '')"),
             QStringLiteral("            THEN 'S' ELSE 'N' END AS IDPARTEPOSICAO,"),
             QStringLiteral("       CASE WHEN EXISTS (SELECT 1"),
             QStringLiteral("                           FROM ITCOMANDAVEN S"),
             QStringLiteral("                          WHERE S.CDFILIAL      = O.CDFILIAL"),
             QStringLiteral("                            AND S.NRCOMANDAORI  = O.NRCOMANDA"),
             QStringLiteral("                            AND S.NRPRODCOMORI  = O.NRPRODCOMVEN"),
             QStringLiteral("                            AND S.IDDIVIDECONTA = 'S')"),
             QStringLiteral("            THEN 'S' ELSE 'N' END AS IDPARTECOMANDA"),
             QStringLiteral("  FROM ITCMDVENORIG O"),
             QStringLiteral(" WHERE O.CDFILIAL    = :P_CDFILIAL"),
             QStringLiteral("   AND O.NRVENDAREST = :P_NRVENDAREST"),
             QStringLiteral("   AND O.NRCOMANDA   = :P_NRCOMANDA"),
             QStringLiteral(" ORDER BY O.NRPRODCOMVEN"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
        {QStringLiteral("adqShareOrigins"),
         StatementKind::Query,
         {
             // Two parts, each reaching its rows through an index (the comanda's keys; the
             // origin comanda and item): one condition with an OR visits the whole branch.
             QStringLiteral("SELECT S.NRCOMANDA, S.NRPRODCOMVEN, S.NRSEQPRODCUP, S.NRPRODORIG,"),
             QStringLiteral("       S.NRCOMANDAORI, S.DSCOMANDAORI, S.NRPRODCOMORI"),
             QStringLiteral("  FROM ITCOMANDAVEN S"),
             QStringLiteral(" WHERE S.CDFILIAL      = :CDFILIAL"),
             QStringLiteral("   AND S.NRVENDAREST   = :NRVENDAREST"),
             QStringLiteral("   AND S.NRCOMANDA     = :NRCOMANDA"),
             QStringLiteral("   AND S.IDDIVIDECONTA = 'S'"),
             QStringLiteral("UNION"),
             QStringLiteral("SELECT S.NRCOMANDA, S.NRPRODCOMVEN, S.NRSEQPRODCUP, S.NRPRODORIG,"),
             QStringLiteral("       S.NRCOMANDAORI, S.DSCOMANDAORI, S.NRPRODCOMORI"),
             QStringLiteral("  FROM ITCOMANDAVEN O"),
             QStringLiteral("  JOIN ITCOMANDAVEN S"),
             QStringLiteral("    ON S.CDFILIAL      = O.CDFILIAL"),
             QStringLiteral("   AND S.NRCOMANDAORI  = O.NRCOMANDAORI"),
             QStringLiteral("   AND S.NRPRODCOMORI  = O.NRPRODCOMORI"),
             QStringLiteral("   AND S.IDDIVIDECONTA = 'S'"),
             QStringLiteral(" WHERE O.CDFILIAL      = :CDFILIAL"),
             QStringLiteral("   AND O.NRVENDAREST   = :NRVENDAREST"),
             QStringLiteral("   AND O.NRCOMANDA     = :NRCOMANDA"),
             QStringLiteral("   AND O.IDDIVIDECONTA = 'S'"),
         },
         {
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
             {QStringLiteral("CDFILIAL"), ParamType::Text},
             {QStringLiteral("NRVENDAREST"), ParamType::Text},
             {QStringLiteral("NRCOMANDA"), ParamType::Text},
         }},
        // Every share either undo of the comanda weighs (those in it, and those a split into
        // comandas sent from it to anywhere in the branch), with the item each came from: read
        // only after a refusal, to tell the operator which item no longer adds up.
        {QStringLiteral("adqUndoShares"),
         StatementKind::Query,
         {
             // Two parts, each through an index: an OR of the two visits the whole branch.
             QStringLiteral("SELECT NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, NRPRODORIG,"),
             QStringLiteral("       NRCOMANDAORI, DSCOMANDAORI, NRPRODCOMORI,"),
             QStringLiteral("       ISNULL(QTPRODCOMVEN,0) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("   AND NRVENDAREST   = :P_NRVENDAREST"),
             QStringLiteral("   AND NRCOMANDA     = :P_NRCOMANDA"),
             QStringLiteral("   AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("UNION"),
             QStringLiteral("SELECT NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, NRPRODORIG,"),
             QStringLiteral("       NRCOMANDAORI, DSCOMANDAORI, NRPRODCOMORI,"),
             QStringLiteral("       ISNULL(QTPRODCOMVEN,0) AS QTPRODCOMVEN"),
             QStringLiteral("  FROM ITCOMANDAVEN"),
             QStringLiteral(" WHERE CDFILIAL      = :P_CDFILIAL"),
             QStringLiteral("   AND NRCOMANDAORI  = :P_NRCOMANDA"),
             QStringLiteral("   AND IDDIVIDECONTA = 'S'"),
         },
         {
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRVENDAREST"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
             {QStringLiteral("P_CDFILIAL"), ParamType::Text},
             {QStringLiteral("P_NRCOMANDA"), ParamType::Text},
         }},
    };
    // adqShareOrigins lists the comanda's shares together with every share that has the same
    // origin comanda and item as one of them, wherever it is held; UNION also drops repeated rows.
    // adqUndoShares reads quantities of the comanda's own shares and of those sent from it. Names
    // must be unique across the three lists, since findStatementDef returns the first match it
    // meets.
    return defs;
}

// Texts for the embedded engine, replacing two catalogue deletes: the correlated EXISTS over
// ITCOMANDAEST becomes a row-value IN, so a component row goes when its four keys match a share
// row chosen by the same filters. The parameters occur in the same order as in the catalogue
// definitions, so those parameter lists serve these texts unchanged.
const QMap<QString, QStringList>& embeddedEngineTexts()
{
    // Keyed by statement name; a name absent here runs on the embedded engine with its catalogue
    // text.
    static const QMap<QString, QStringList> texts{
        {QStringLiteral("acmDelItComandaEstDiv"),
         {
             QStringLiteral("DELETE FROM ITCOMANDAEST"),
             QStringLiteral("WHERE (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN) IN"),
             QStringLiteral("      (SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN"),
             QStringLiteral("         FROM ITCOMANDAVEN"),
             QStringLiteral("        WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("          AND NRVENDAREST = :NRVENDAREST"),
             QStringLiteral("          AND NRCOMANDA = :NRCOMANDA"),
             QStringLiteral("          AND IDDIVIDECONTA = 'S'"),
             QStringLiteral("          AND ((NRPRODORIG = :NRPRODORIG) OR (:NRPRODORIG = 'T')))"),
         }},
        {QStringLiteral("acmDelItCmdEstCMD"),
         {
             QStringLiteral("DELETE FROM ITCOMANDAEST"),
             QStringLiteral("WHERE (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN) IN"),
             QStringLiteral("      (SELECT CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN"),
             QStringLiteral("         FROM ITCOMANDAVEN"),
             QStringLiteral("        WHERE CDFILIAL = :CDFILIAL"),
             QStringLiteral("          AND NRCOMANDAORI = :NRCOMANDAORI"),
             QStringLiteral("          AND IDDIVIDECONTA = 'S'"),
             QStringLiteral(
                 "          AND ((NRPRODCOMORI = :NRPRODCOMORI) OR (:NRPRODCOMORI = 'T')))"),
         }},
    };
    return texts;
}

// The override when the name has one, else the definition's own lines: acmDelItComandaEstDiv gets
// the IN text, acmDelItCmdVenCMD keeps its catalogue text.
QStringList embeddedEngineLines(const StatementDef& def)
{
    return embeddedEngineTexts().value(def.name, def.lines);
}

// The override is the catalogue's adqStoredItem lines plus one line, built on the first call, so a
// change to those lines carries over; FOR UPDATE has to stay last, after the status filter.
const QMap<QString, QStringList>& postgresTexts()
{
    // The split decides from these amounts: locked, another program's writer waits for the
    // split instead of changing them under it.
    static const QMap<QString, QStringList> texts{
        {QStringLiteral("adqStoredItem"), findStatementDef(QStringLiteral("adqStoredItem")).lines +
                                              QStringList{QStringLiteral("   FOR UPDATE")}},
    };
    return texts;
}

namespace {

// The catalogue's text with the engine's table hint after the one table it reads.
QStringList withTableHint(const QString& name, const QString& table, const QString& hint)
{
    // Starts from a copy of the catalogue lines; findStatementDef throws for an unknown name.
    QStringList lines = findStatementDef(name).lines;
    for (QString& line : lines) {
        // Only a line that reads exactly FROM and the table once trimmed gets the hint:
        // adqStoredItem's "  FROM ITCOMANDAVEN" matches, while a line naming an alias or a second
        // table, such as "  FROM ITCOMANDAVEN I, PRODUTO P", would not; when no line matches, the
        // lines come back unchanged.
        if (line.trimmed() == QLatin1String("FROM ") + table)
            line += QLatin1Char(' ') + hint;
    }
    return lines;
}

} // namespace

// adqStoredItem gets the hint after ITCOMANDAVEN and adqTargetComanda after COMANDAVEN; the hint
// text comes from sqlServerUpdateLockHint.
const QMap<QString, QStringList>& sqlServerTexts()
{
    // The split decides from the stored amounts and writes into the target comanda: update locks
    // held to the end of the transaction keep another program's writer from changing either
    // under it, as FOR UPDATE does on PostgreSQL.
    static const QMap<QString, QStringList> texts{
        {QStringLiteral("adqStoredItem"),
         withTableHint(QStringLiteral("adqStoredItem"), QStringLiteral("ITCOMANDAVEN"),
                       sqlServerUpdateLockHint())},
        {QStringLiteral("adqTargetComanda"),
         withTableHint(QStringLiteral("adqTargetComanda"), QStringLiteral("COMANDAVEN"),
                       sqlServerUpdateLockHint())},
    };
    return texts;
}

// Looks up the dialect's override map, then the statement's name in it, falling back to the
// definition's lines: adqStoredItem on PostgreSQL gets the FOR UPDATE text, while adqItProdVend
// runs as catalogued on every dialect.
QStringList engineLines(const StatementDef& def, SqlDialect dialect)
{
    // Pointers to the three static maps, each built on its first use.
    static const QMap<SqlDialect, const QMap<QString, QStringList>*> byDialect{
        {SqlDialect::Sqlite, &embeddedEngineTexts()},
        {SqlDialect::Postgres, &postgresTexts()},
        {SqlDialect::MsSql, &sqlServerTexts()},
    };
    return byDialect.value(dialect)->value(def.name, def.lines);
}

// True for adqStoredItem and adqTargetComanda through PostgreSQL or SQL Server, and for the two
// component deletes through the embedded engine.
bool hasEngineTexts(const QString& name)
{
    return embeddedEngineTexts().contains(name) || postgresTexts().contains(name) ||
           sqlServerTexts().contains(name);
}

// Linear search over the lists in the order lookup, catalogue, safeguard; the first definition
// with the name wins.
const StatementDef& findStatementDef(const QString& name)
{
    for (const auto* list : {&lookupStatements(), &catalogueStatements(), &safeguardStatements()}) {
        for (const StatementDef& def : *list) {
            if (def.name == name)
                return def;
        }
    }
    // An unknown name is an error rather than an empty statement; the exception's text carries the
    // name.
    throw std::out_of_range("unknown statement " + name.toStdString());
}

} // namespace dc
