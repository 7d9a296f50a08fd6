#include "platform/hostlib/NextNumberGenerator.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/hostlib/Numbers.h"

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

// SQL Server has no CREATE TABLE IF NOT EXISTS; the other engines have it.
QStringList createCounterTableLines(SqlDialect dialect)
{
    QStringList lines;
    if (dialect == SqlDialect::MsSql) {
        lines << QStringLiteral("IF OBJECT_ID('PIMPROXCODIGO', 'U') IS NULL")
              << QStringLiteral("CREATE TABLE PIMPROXCODIGO (");
    } else {
        lines << QStringLiteral("CREATE TABLE IF NOT EXISTS PIMPROXCODIGO (");
    }
    return lines + CounterColumns;
}

const QString CounterRow = QStringLiteral(" WHERE COUNTER_NAME = :COUNTER_NAME"
                                          " AND CDFILIAL = :CDFILIAL"
                                          " AND COUNTER_KEY = :COUNTER_KEY");

const QList<ParamDef> CounterParams = {
    {QStringLiteral("COUNTER_NAME"), ParamType::Text},
    {QStringLiteral("CDFILIAL"), ParamType::Text},
    {QStringLiteral("COUNTER_KEY"), ParamType::Text},
};

QList<ParamDef> withLastNumber(QList<ParamDef> params)
{
    params.append({QStringLiteral("LAST_NUMBER"), ParamType::Float});
    return params;
}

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
      m_lockCounter(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.lock"), StatementKind::Command,
          {QStringLiteral("UPDATE PIMPROXCODIGO SET LAST_NUMBER = LAST_NUMBER") + CounterRow},
          CounterParams)),
      m_readCounter(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.read"), StatementKind::Query,
          {QStringLiteral("SELECT LAST_NUMBER FROM PIMPROXCODIGO") + CounterRow}, CounterParams)),
      m_insertCounter(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.insert"), StatementKind::Command,
          {QStringLiteral("INSERT INTO PIMPROXCODIGO"
                          " (COUNTER_NAME, CDFILIAL, COUNTER_KEY, LAST_NUMBER)"
                          " VALUES (:COUNTER_NAME, :CDFILIAL, :COUNTER_KEY,"
                          " :LAST_NUMBER)")},
          withLastNumber(CounterParams))),
      m_updateCounter(connection.sharedStatement(
          QStringLiteral("PIMPROXCODIGO.update"), StatementKind::Command,
          {QStringLiteral("UPDATE PIMPROXCODIGO SET LAST_NUMBER = :LAST_NUMBER") + CounterRow},
          withLastNumber(CounterParams))),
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
    bool exists = false;
    const qint64 last = lastNumber(ItemCounter, CDFILIAL, NRCOMANDA, exists);
    const qint64 first = std::max(last, highestHeldItemNumber(CDFILIAL, NRCOMANDA)) + 1;
    const qint64 reservedUpTo = first + count - 1;
    if (reservedUpTo > LargestItemNumber) {
        throw DatabaseError(
            QStringLiteral("Numeração de itens esgotada para a comanda %1 da filial %2.")
                .arg(NRCOMANDA, CDFILIAL));
    }
    storeLastNumber(ItemCounter, CDFILIAL, NRCOMANDA, reservedUpTo, exists);
    transaction.commit();
    return Ajusta(QString::number(first), 6);
}

QString TdtmPimProxCodigo::PrxItComandaVen(const QString& CDFILIAL)
{
    TransactionGuard transaction(m_connection);
    createCounterTable();
    bool exists = false;
    const qint64 next = std::max(lastNumber(SequenceCounter, CDFILIAL, SequenceKey, exists),
                                 highestHeldSequenceNumber(CDFILIAL)) +
                        1;
    if (next > LargestSequenceNumber) {
        throw DatabaseError(
            QStringLiteral("Numeração sequencial esgotada para a filial %1.").arg(CDFILIAL));
    }
    storeLastNumber(SequenceCounter, CDFILIAL, SequenceKey, next, exists);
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

qint64 TdtmPimProxCodigo::lastNumber(const QString& counterName, const QString& CDFILIAL,
                                     const QString& key, bool& exists)
{
    // Writing the row first takes its lock on servers that lock rows, so a second reader waits
    // here instead of reading the same number; SQLite already holds the write lock.
    for (Statement* statement : {&m_lockCounter, &m_readCounter}) {
        statement->setParam(QStringLiteral("COUNTER_NAME"), counterName);
        statement->setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
        statement->setParam(QStringLiteral("COUNTER_KEY"), key);
    }
    m_lockCounter.execute();
    m_readCounter.open();
    exists = !m_readCounter.eof();
    const qint64 last =
        exists ? static_cast<qint64>(m_readCounter.fieldAsFloat(QStringLiteral("LAST_NUMBER"))) : 0;
    m_readCounter.close();
    return last;
}

void TdtmPimProxCodigo::storeLastNumber(const QString& counterName, const QString& CDFILIAL,
                                        const QString& key, qint64 number, bool exists)
{
    Statement& statement = exists ? m_updateCounter : m_insertCounter;
    statement.setParam(QStringLiteral("COUNTER_NAME"), counterName);
    statement.setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
    statement.setParam(QStringLiteral("COUNTER_KEY"), key);
    statement.setParam(QStringLiteral("LAST_NUMBER"), static_cast<double>(number));
    statement.execute();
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
