#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace dc {

// Split requests built from a comanda's keys and a few words typed by hand, the way the
// screen and the picker build them.

// The comanda's items as the items lookup answers them, with IDCHECK "S" on the listed
// item numbers (each brought to 6 digits). Throws a refusal naming a number the comanda
// does not hold, or the lookup's error text.
QVariant markedComandaItems(const QString& CDFILIAL, const QString& NRVENDAREST,
                            const QString& NRCOMANDA, const QStringList& numbers);

// One chosen position row for each listed position (each brought to 2 digits).
QVariant chosenPositions(const QStringList& positions);

// The target comandas the picker would hand back for these labels (each brought to 10
// characters and checked with the comanda lookup), the main comanda last. Throws a refusal
// naming a label the lookup does not know.
QVariant pickedComandas(const QString& CDFILIAL, const QString& CDLOJA, const QStringList& labels,
                        const QString& mainLabel);

// The target rows of a split among `people` people: the comanda itself, once per person.
QVariant peopleTargets(const QString& CDFILIAL, const QString& NRVENDAREST,
                       const QString& NRCOMANDA, const QString& DSCOMANDA, int people);

} // namespace dc
