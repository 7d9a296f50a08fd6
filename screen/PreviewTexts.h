#pragma once

#include <QString>
#include <QStringList>

namespace dc {

struct ShareLabel;
struct SharePlan;
struct UndoMismatch;

// The words the split-bill screen, its picker and its keypad show about money and results.
// Amounts come from the share arithmetic; these only say them.

// What the next confirm would split into.
enum class TargetKind
{
    None,
    Positions,
    Comandas,
    People
};

// "Posições 01, 02, 03", "Comandas 0000000012, 0000000021", "3 pessoas"; empty for none.
QString targetsText(TargetKind kind, const QStringList& targets);

// "Comanda 0000000012: R$ 397,60 · marcados R$ 49,90 · Posições 01, 02"
QString comandaSummaryText(const QString& comanda, double comandaTotal, double markedTotal,
                           const QString& targets);

// What the split would do to the cents: "arredondamento: -R$ 0,02", "acerto de centavos:
// +R$ 0,02", and the items it would refuse; empty when the shares add up and none is refused.
QString roundingText(const SharePlan& plan);

// The people keypad's line for a split among plan.targets people: "3 x R$ 12,17",
// "3 x R$ 12,17 + R$ 0,01 na última", then the rounding on a line of its own; empty below 2.
QString peopleShareText(const SharePlan& plan);

// "2 itens divididos em 3 posições", "... em 2 comandas", "... entre 3 pessoas", with the
// refused ones counted ("; 1 recusado").
QString splitResultText(int split, int refused, TargetKind kind, int targets);
// "Divisão desfeita: 7 partes voltaram a 3 itens".
QString undoResultText(int parts, int items);
QString undoRefusedText();
// What a refused undo found no longer adding up: "O item 000001 não confere: as partes somam
// 0,667 de 1,000", then the other items briefly; empty when nothing differs.
QString undoMismatchText(const UndoMismatch& mismatch);

// The strip under the item grid for the current row: the whole product name and, for a
// share, "parte 2 de 3 do item 000001" and the comanda it came from.
QString rowDetailsText(const QString& product, const ShareLabel* share);

} // namespace dc
