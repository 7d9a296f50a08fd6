#pragma once

#include "platform/db/Statement.h"

#include <QString>

namespace dc {

class Connection;

// Hands out item numbers of a comanda and the branch's sequence numbers.
//
// It runs on the module's own connection: inside the caller's transaction when one is open
// (so a rollback also takes the reservation back, together with the rows that used it), else in
// a transaction of its own that it commits. The last number handed out is kept in the table
// PIMPROXCODIGO, created at first use, so a number is never handed out twice, even after the row
// that used it was deleted. A reservation is one statement that creates or moves the counter
// row and answers the new last number (an upsert, a MERGE on SQL Server): the row stays locked
// until the transaction ends, so terminals reserving at the same moment wait for each other and
// never get overlapping numbers. Errors are thrown as DatabaseError.
class TdtmPimProxCodigo
{
public:
    static constexpr qint64 LargestItemNumber = 999999;
    static constexpr qint64 LargestSequenceNumber = 9999999999;

    explicit TdtmPimProxCodigo(Connection& connection);
    ~TdtmPimProxCodigo() = default;
    TdtmPimProxCodigo(const TdtmPimProxCodigo&) = delete;
    TdtmPimProxCodigo& operator=(const TdtmPimProxCodigo&) = delete;

    // Reserves `count` consecutive item numbers of the comanda (branch + comanda number, across
    // all sales of the branch) and returns the first as 6 digits ("000042"). The numbers follow
    // both the last one handed out and the highest number held by an item row (ITCOMANDAVEN) or
    // a saved row (ITCMDVENORIG) of the comanda (texts of digits only, read as integers), so new
    // items sort after the existing ones. Throws when count < 1 or the numbers would pass 999999.
    QString PrxItemComanda(const QString& CDFILIAL, const QString& NRCOMANDA, int count);

    // Reserves the branch's next sequence number and returns it as 10 digits ("0000000001").
    // It follows both the last one handed out and the highest NRSEQPRODCUP the branch's item
    // and saved rows hold (compared as text, then read as a number when all digits), so rows
    // written by other programs are never given a value twice. Throws past 9999999999.
    QString PrxItComandaVen(const QString& CDFILIAL);

private:
    void createCounterTable();
    // Reserves `count` numbers after both the counter and `held`; answers the last one, or -1
    // when it would pass `largest` (then nothing is reserved).
    qint64 reserve(const QString& counterName, const QString& CDFILIAL, const QString& key,
                   qint64 held, qint64 count, qint64 largest);
    qint64 highestHeldItemNumber(const QString& CDFILIAL, const QString& NRCOMANDA);
    qint64 highestHeldSequenceNumber(const QString& CDFILIAL);

    // The statements belong to the connection: a generator lives for one call, the prepared
    // statements for the connection's life.
    Connection& m_connection;
    Statement& m_createCounterTable;
    Statement& m_reserve;
    Statement& m_readHeldItemNumbers;
    Statement& m_readHeldSequenceNumbers;
};

} // namespace dc
