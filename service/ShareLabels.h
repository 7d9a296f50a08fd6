#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace dc {

// What the screen tells the operator about a share: which item it is a part of, which part,
// and, for a share another comanda sent here, where it came from. The items lookup does not
// carry these columns, so they are read on their own (adqShareOrigins).
struct ShareLabel
{
    QString sourceItem; // the split item's number in the comanda it was split in
    int part = 0;       // 1 .. parts, in the order the split wrote the shares
    int parts = 0;
    QString fromComanda; // DSCOMANDAORI of a share that came from another comanda, else empty
};

// One row of adqShareOrigins.
struct ShareOriginRow
{
    QString NRCOMANDA;
    QString NRPRODCOMVEN;
    QString NRSEQPRODCUP;
    QString NRPRODORIG;
    QString NRCOMANDAORI;
    QString DSCOMANDAORI;
    QString NRPRODCOMORI;
};

// The labels of the shares of comanda NRCOMANDA, by their NRPRODCOMVEN. A split among
// positions groups its shares by NRPRODORIG inside the comanda; a split into comandas by
// NRCOMANDAORI and NRPRODCOMORI, wherever the shares went.
QHash<QString, ShareLabel> labelShares(const QList<ShareOriginRow>& rows, const QString& NRCOMANDA);

// Reads and labels the shares of a comanda on the service's connection. Labels only help the
// operator read the list: when they cannot be read the answer is empty, never an error.
QHash<QString, ShareLabel> getShareLabels(const QString& CDFILIAL, const QString& NRVENDAREST,
                                          const QString& NRCOMANDA);

} // namespace dc
