#include "platform/hostlib/NextNumberGenerator.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/hostlib/Numbers.h"

#include <QMap>

#include <algorithm>

namespace dc {

namespace {

const QString ItemCounter = QStringLiteral("ITEMCOMANDA");
const QString SequenceCounter = QStringLiteral("ITCOMANDAVEN");
// The branch sequence has one counter per branch; a non-empty key because some servers read
// an empty text as null.
const QString SequenceKey = QStringLiteral("*");

const QStringList CounterColumns = {
    QStringLiteral("    COUNTER_NAME VARCHAR(20) NOT NULL,"),
    QStringLiteral("    CDFILIAL     VARCHAR(10) NOT NULL,"),
    QStringLiteral("    COUNTER_KEY  VARCHAR(20) NOT NULL,"),
    QStringLiteral("    LAST_NUMBER  BIGINT      NOT NULL,"),
    QStringLiteral("    PRIMARY KEY (COUNTER_NAME, CDFILIAL, COUNTER_KEY)"),
    QStringLiteral(")"),
};

// SQL Server has no CREATE TABLE IF NOT EXISTS; the other engines have it. On PostgreSQL two
// terminals creating the table at the same moment would collide in the catalogue, so the first
// takes a lock and the second then finds the table (its engine runs such a block as it stands,
// since PostgreSQL prepares no DDL).
QStringList createCounterTableLines(SqlDialect dialect)
{
    static const QMap<SqlDialect, QStringList> texts{
        {SqlDialect::MsSql,
         QStringList{QStringLiteral("IF OBJECT_ID('PIMPROXCODIGO', 'U') IS NULL"),
                     QStringLiteral("CREATE TABLE PIMPROXCODIGO (")} +
             CounterColumns},
        {SqlDialect::Sqlite,
         QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS PIMPROXCODIGO (")} +
             CounterColumns},
        {SqlDialect::Postgres,
         {QStringLiteral("DO $$"), QStringLiteral("BEGIN"),
          QStringLiteral("    IF to_regclass('pimproxcodigo') IS NULL THEN"),
          QStringLiteral("        PERFORM pg_advisory_xact_lock(4631107713);"),
          QStringLiteral("        CREATE TABLE IF NOT EXISTS PIMPROXCODIGO ("),
          CounterColumns.join(QLatin1Char('\n')) + QLatin1Char(';'), QStringLiteral("    END IF;"),
          QStringLiteral("END"), QStringLiteral("$$")}},
    };
    return texts.value(dialect);
}

// One statement reserves the numbers and answers the last one reserved, so no terminal can read
// the counter between another's read and write: the counter row is created or moved past both
// the last number handed out and the highest number in use, and stays locked until the
// transaction ends. No row comes back when the numbers would pass :LARGEST.
const QString NextFromCounter =
    QStringLiteral("CASE WHEN C.LAST_NUMBER > CAST(:HELD AS BIGINT) THEN C.LAST_NUMBER"
                   " ELSE CAST(:HELD AS BIGINT) END + CAST(:COUNT AS BIGINT)");
const QString FirstUse = QStringLiteral("CAST(:HELD AS BIGINT) + CAST(:COUNT AS BIGINT)");

QStringList mergeReserveLines()
{
    const QString& next = NextFromCounter;
    return {
        QStringLiteral("MERGE PIMPROXCODIGO WITH (HOLDLOCK) AS C"),
        QStringLiteral("USING (SELECT :COUNTER_NAME AS COUNTER_NAME, :CDFILIAL AS CDFILIAL,"
                       " :COUNTER_KEY AS COUNTER_KEY) AS R"),
        QStringLiteral("   ON C.COUNTER_NAME = R.COUNTER_NAME AND C.CDFILIAL = R.CDFILIAL"
                       " AND C.COUNTER_KEY = R.COUNTER_KEY"),
        QStringLiteral("WHEN MATCHED AND ") + next +
            QStringLiteral(" <= CAST(:LARGEST AS BIGINT) THEN"),
        QStringLiteral("  UPDATE SET LAST_NUMBER = ") + next,
        QStringLiteral("WHEN NOT MATCHED AND ") + FirstUse +
            QStringLiteral(" <= CAST(:LARGEST AS BIGINT) THEN"),
        QStringLiteral("  INSERT (COUNTER_NAME, CDFILIAL, COUNTER_KEY, LAST_NUMBER)"),
        QStringLiteral("  VALUES (R.COUNTER_NAME, R.CDFILIAL, R.COUNTER_KEY, ") + FirstUse +
            QLatin1Char(')'),
        QStringLiteral("OUTPUT inserted.LAST_NUMBER;"),
    };
}

// SQLite and PostgreSQL: an upsert. The existing row is named by its table there.
QStringList upsertReserveLines()
{
    QString next = NextFromCounter;
    next.replace(QLatin1String("C.LAST_NUMBER"), QLatin1String("PIMPROXCODIGO.LAST_NUMBER"));
    return {
        QStringLiteral(
            "INSERT INTO PIMPROXCODIGO (COUNTER_NAME, CDFILIAL, COUNTER_KEY, LAST_NUMBER)"),
        QStringLiteral("SELECT :COUNTER_NAME, :CDFILIAL, :COUNTER_KEY, ") + FirstUse,
        QStringLiteral(" WHERE ") + FirstUse + QStringLiteral(" <= CAST(:LARGEST AS BIGINT)"),
        QStringLiteral("ON CONFLICT (COUNTER_NAME, CDFILIAL, COUNTER_KEY) DO UPDATE"),
        QStringLiteral("   SET LAST_NUMBER = ") + next,
        QStringLiteral(" WHERE ") + next + QStringLiteral(" <= CAST(:LARGEST AS BIGINT)"),
        QStringLiteral("RETURNING LAST_NUMBER"),
    };
}

QStringList reserveLines(SqlDialect dialect)
{
    static const QMap<SqlDialect, QStringList> texts{
        {SqlDialect::MsSql, mergeReserveLines()},
        {SqlDialect::Sqlite, upsertReserveLines()},
        {SqlDialect::Postgres, upsertReserveLines()},
    };
    return texts.value(dialect);
}

const QList<ParamDef> ReserveParams = {
    {QStringLiteral("COUNTER_NAME"), ParamType::Text},
    {QStringLiteral("CDFILIAL"), ParamType::Text},
    {QStringLiteral("COUNTER_KEY"), ParamType::Text},
    {QStringLiteral("HELD"), ParamType::Float},
    {QStringLiteral("COUNT"), ParamType::Float},
    {QStringLiteral("LARGEST"), ParamType::Float},
};

// The number a stored item number stands for; -1 for a text that is not all digits or is
// beyond any number this generator hands out (it cannot collide with one).
qint64 heldItemNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return -1;
    }
    const qint64 number = text.toLongLong();
    return number <= TdtmPimProxCodigo::LargestItemNumber ? number : -1;
}

} // namespace

TdtmPimProxCodigo::TdtmPimProxCodigo(Connection& connection)
    : m_connection(connection), m_createCounterTable(connection.sharedStatement(
                                    QStringLiteral("PIMPROXCODIGO.create"), StatementKind::Command,
                                    createCounterTableLines(connection.dialect()), {})),
      m_reserve(connection.sharedStatement(QStringLiteral("PIMPROXCODIGO.reserve"),
                                           StatementKind::Query, reserveLines(connection.dialect()),
                                           ReserveParams)),
      m_readHeldItemNumbers(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.heldItemNumbers"), StatementKind::Query,
          {QStringLiteral("SELECT NRPRODCOMVEN FROM ITCOMANDAVEN"),
           QStringLiteral(" WHERE CDFILIAL = :CDFILIAL AND NRCOMANDA = :NRCOMANDA"),
           QStringLiteral("UNION"), QStringLiteral("SELECT NRPRODCOMVEN FROM ITCMDVENORIG"),
           QStringLiteral(" WHERE CDFILIAL = :CDFILIAL AND NRCOMANDA = :NRCOMANDA")},
          {{QStringLiteral("CDFILIAL"), ParamType::Text},
           {QStringLiteral("NRCOMANDA"), ParamType::Text}})),
      // MAX per table reads one entry of each (CDFILIAL, NRSEQPRODCUP) index.
      m_readHeldSequenceNumbers(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.heldSequenceNumbers"), StatementKind::Query,
          {QStringLiteral("SELECT MAX(NRSEQPRODCUP) AS NRSEQPRODCUP FROM ITCOMANDAVEN"),
           QStringLiteral(" WHERE CDFILIAL = :CDFILIAL"), QStringLiteral("UNION ALL"),
           QStringLiteral("SELECT MAX(NRSEQPRODCUP) AS NRSEQPRODCUP FROM ITCMDVENORIG"),
           QStringLiteral(" WHERE CDFILIAL = :CDFILIAL")},
          {{QStringLiteral("CDFILIAL"), ParamType::Text}}))
{}

QString TdtmPimProxCodigo::PrxItemComanda(const QString& CDFILIAL, const QString& NRCOMANDA,
                                          int count)
{
    if (count < 1) {
        throw DatabaseError(
            QStringLiteral("Quantidade de números de item inválida: %1.").arg(count));
    }
    TransactionGuard transaction(m_connection);
    createCounterTable();
    const qint64 reservedUpTo =
        reserve(ItemCounter, CDFILIAL, NRCOMANDA, highestHeldItemNumber(CDFILIAL, NRCOMANDA), count,
                LargestItemNumber);
    if (reservedUpTo < 0) {
        throw DatabaseError(
            QStringLiteral("Numeração de itens esgotada para a comanda %1 da filial %2.")
                .arg(NRCOMANDA, CDFILIAL));
    }
    transaction.commit();
    return Ajusta(QString::number(reservedUpTo - count + 1), 6);
}

QString TdtmPimProxCodigo::PrxItComandaVen(const QString& CDFILIAL)
{
    TransactionGuard transaction(m_connection);
    createCounterTable();
    const qint64 next = reserve(SequenceCounter, CDFILIAL, SequenceKey,
                                highestHeldSequenceNumber(CDFILIAL), 1, LargestSequenceNumber);
    if (next < 0) {
        throw DatabaseError(
            QStringLiteral("Numeração sequencial esgotada para a filial %1.").arg(CDFILIAL));
    }
    transaction.commit();
    return Ajusta(QString::number(next), 10);
}

void TdtmPimProxCodigo::createCounterTable()
{
    // Runs on every reservation: a table created inside a transaction that was later rolled
    // back is gone again, so "created once" cannot be remembered safely.
    const QStringList lines = createCounterTableLines(m_connection.dialect());
    if (m_createCounterTable.lines() != lines)
        m_createCounterTable.setLines(lines);
    m_createCounterTable.execute();
}

qint64 TdtmPimProxCodigo::reserve(const QString& counterName, const QString& CDFILIAL,
                                  const QString& key, qint64 held, qint64 count, qint64 largest)
{
    // The connection may have reopened on another engine since the statement was made.
    const QStringList lines = reserveLines(m_connection.dialect());
    if (m_reserve.lines() != lines)
        m_reserve.setLines(lines);
    m_reserve.setParam(QStringLiteral("COUNTER_NAME"), counterName);
    m_reserve.setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
    m_reserve.setParam(QStringLiteral("COUNTER_KEY"), key);
    m_reserve.setParam(QStringLiteral("HELD"), static_cast<double>(held));
    m_reserve.setParam(QStringLiteral("COUNT"), static_cast<double>(count));
    m_reserve.setParam(QStringLiteral("LARGEST"), static_cast<double>(largest));
    m_reserve.open();
    const qint64 last =
        m_reserve.eof()
            ? -1
            : static_cast<qint64>(m_reserve.fieldAsFloat(QStringLiteral("LAST_NUMBER")));
    m_reserve.close();
    return last;
}

qint64 TdtmPimProxCodigo::highestHeldItemNumber(const QString& CDFILIAL, const QString& NRCOMANDA)
{
    m_readHeldItemNumbers.setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
    m_readHeldItemNumbers.setParam(QStringLiteral("NRCOMANDA"), NRCOMANDA);
    m_readHeldItemNumbers.open();
    qint64 highest = 0;
    for (m_readHeldItemNumbers.first(); !m_readHeldItemNumbers.eof();
         m_readHeldItemNumbers.next()) {
        highest = std::max(highest, heldItemNumber(m_readHeldItemNumbers.fieldAsString(
                                        QStringLiteral("NRPRODCOMVEN"))));
    }
    m_readHeldItemNumbers.close();
    return highest;
}

qint64 TdtmPimProxCodigo::highestHeldSequenceNumber(const QString& CDFILIAL)
{
    m_readHeldSequenceNumbers.setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
    m_readHeldSequenceNumbers.open();
    qint64 highest = 0;
    for (m_readHeldSequenceNumbers.first(); !m_readHeldSequenceNumbers.eof();
         m_readHeldSequenceNumbers.next()) {
        const QString text =
            m_readHeldSequenceNumbers.fieldAsString(QStringLiteral("NRSEQPRODCUP"));
        bool digits = !text.isEmpty() && text.size() <= 10;
        for (const QChar c : text)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            highest = std::max(highest, text.toLongLong());
    }
    m_readHeldSequenceNumbers.close();
    return highest;
}

} // namespace dc
