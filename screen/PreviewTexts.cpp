/*
 * Composes the Portuguese sentences the split-bill screen shows about targets, amounts, rounding
 * and the outcome of a split or undo, always from numbers the caller has already computed. Money
 * goes through formatMoney and quantities through formatDecimal with three decimals. counted picks
 * the singular or plural noun, and separator joins the parts of one line. peopleShareText reuses
 * roundingText for its second line, and undoMismatchText turns an UndoMismatch into one full
 * sentence followed by short clauses.
 */
#include "screen/PreviewTexts.h"

#include "platform/values/Decimal.h"
#include "screen/DisplayNumbers.h"
#include "service/ShareArithmetic.h"
#include "service/ShareLabels.h"
#include "service/Undo.h"
#include "service/UndoMismatch.h"

namespace dc {

namespace {

const QString separator = QStringLiteral(" · ");

// Only a count of exactly 1 takes the singular; 0 takes the plural, so no people gives "0
// pessoas".
QString counted(int count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

// A positive amount gets an explicit plus; a negative one keeps whatever sign formatMoney writes,
// and zero gets none.
QString signedMoney(double value)
{
    return value > 0 ? QStringLiteral("+") + formatMoney(value) : formatMoney(value);
}

} // namespace

QString targetsText(TargetKind kind, const QStringList& targets)
{
    switch (kind) {
    case TargetKind::Positions:
        return QStringLiteral("Posições ") + targets.join(QStringLiteral(", "));
    case TargetKind::Comandas:
        return QStringLiteral("Comandas ") + targets.join(QStringLiteral(", "));
    case TargetKind::People:
        // People are counted, not listed: three targets give "3 pessoas" whatever their texts are.
        return counted(static_cast<int>(targets.size()), "pessoa", "pessoas");
    case TargetKind::None:
        break;
    }
    // None, and any value outside the enum, gives an empty text.
    return QString();
}

QString comandaSummaryText(const QString& comanda, double comandaTotal, double markedTotal,
                           const QString& targets)
{
    QString text = QStringLiteral("Comanda %1: %2").arg(comanda, formatMoney(comandaTotal)) +
                   separator + QStringLiteral("marcados ") + formatMoney(markedTotal);
    if (!targets.isEmpty())
        text += separator + targets;
    return text;
}

QString roundingText(const SharePlan& plan)
{
    QStringList parts;
    // Both cent lines need at least one target; refused items are counted even when there is none.
    if (plan.targets > 0 && plan.roundingDifference != 0.0)
        parts << QStringLiteral("arredondamento: ") + signedMoney(plan.roundingDifference);
    if (plan.targets > 0 && plan.centsAdded != 0.0)
        parts << QStringLiteral("acerto de centavos: ") + signedMoney(plan.centsAdded);
    if (plan.refusedCount > 0)
        parts << counted(plan.refusedCount, "item não pode ser dividido",
                         "itens não podem ser divididos");
    return parts.join(separator);
}

QString peopleShareText(const SharePlan& plan)
{
    const int n = plan.targets;
    // With too few people, or a plan whose totals do not match its target count, the answer is
    // empty rather than a wrong line.
    if (n < 2 || plan.targetTotals.size() != n)
        return QString();
    // The first share stands for everyone's and only the last is compared with it; totals 12,17,
    // 12,17, 12,18 give "3 x R$ 12,17 + R$ 0,01 na última".
    const double regular = plan.targetTotals.first();
    const double last = plan.targetTotals.last();
    QString text = QStringLiteral("%1 x %2").arg(n).arg(formatMoney(regular));
    // The gap is rounded to cents in long double, so a tiny floating-point remainder is neither
    // printed nor taken as a difference.
    const double difference = roundDecimals(static_cast<long double>(last) - regular, 2);
    if (difference > 0)
        text += QStringLiteral(" + %1 na última").arg(formatMoney(difference));
    else if (difference < 0)
        text += QStringLiteral(" - %1 na última").arg(formatMoney(-difference));
    const QString rounding = roundingText(plan);
    if (!rounding.isEmpty())
        text += QLatin1Char('\n') + rounding;
    return text;
}

QString splitResultText(int split, int refused, TargetKind kind, int targets)
{
    QString text;
    // When nothing was split the target kind and count are left out, and only the refusals are
    // appended.
    if (split > 0) {
        text = counted(split, "item dividido", "itens divididos");
        switch (kind) {
        case TargetKind::Positions:
            text += QStringLiteral(" em ") + counted(targets, "posição", "posições");
            break;
        case TargetKind::Comandas:
            text += QStringLiteral(" em ") + counted(targets, "comanda", "comandas");
            break;
        case TargetKind::People:
            text += QStringLiteral(" entre ") + counted(targets, "pessoa", "pessoas");
            break;
        case TargetKind::None:
            break;
        }
    } else {
        text = QStringLiteral("Nenhum item dividido");
    }
    if (refused > 0)
        text += QStringLiteral("; ") + counted(refused, "recusado", "recusados");
    return text;
}

QString undoResultText(int parts, int items)
{
    // Exactly one part takes the singular verb: 1 part and 1 item give "Divisão desfeita: 1 parte
    // voltou a 1 item".
    return QStringLiteral("Divisão desfeita: ") +
           (parts == 1 ? QStringLiteral("1 parte voltou a ")
                       : QStringLiteral("%1 partes voltaram a ").arg(parts)) +
           counted(items, "item", "itens");
}

QString undoRefusedText()
{
    return QStringLiteral("Divisão não desfeita");
}

QString undoMismatchText(const UndoMismatch& mismatch)
{
    auto quantity = [](double value) { return formatDecimal(value, 3); };
    // With no item listed, the difference can only be in the summed totals; sums that
    // sameSummedQuantity finds equal give an empty text, so nothing is shown.
    if (mismatch.items.isEmpty()) {
        if (sameSummedQuantity(mismatch.shares, mismatch.saved))
            return QString();
        return QStringLiteral("As partes somam %1 de %2")
            .arg(quantity(mismatch.shares), quantity(mismatch.saved));
    }
    // The first item in a whole sentence, the others briefly after it.
    QStringList parts;
    for (const ItemMismatch& item : mismatch.items) {
        // parts is empty only on the first pass, so only the first item gets the long form.
        const bool first = parts.isEmpty();
        // Three cases: the item still has a saved row to compare with, its shares came from
        // another comanda and have no row here, or they have no saved row at all.
        if (item.savedRow) {
            parts << (first ? QStringLiteral("O item %1 não confere: as partes somam %2 de %3")
                            : QStringLiteral("item %1: %2 de %3"))
                         .arg(item.item, quantity(item.shares), quantity(item.saved));
        } else if (!item.fromComanda.isEmpty()) {
            parts << (first ? QStringLiteral("As partes do item %1 vindas da comanda %2 somam %3 "
                                             "sem linha salva nesta comanda")
                            : QStringLiteral("item %1 da comanda %2: %3 sem linha salva"))
                         .arg(item.item, item.fromComanda, quantity(item.shares));
        } else {
            parts << (first ? QStringLiteral("As partes do item %1 somam %2 sem linha salva")
                            : QStringLiteral("item %1: %2 sem linha salva"))
                         .arg(item.item, quantity(item.shares));
        }
    }
    return parts.join(QStringLiteral("; "));
}

QString rowDetailsText(const QString& product, const ShareLabel* share)
{
    QString text = product.trimmed();
    // A row that is not a share, or a label with no parts, shows only the product name with its
    // padding trimmed.
    if (share == nullptr || share->parts <= 0)
        return text;
    text += QStringLiteral(" — parte %1 de %2 do item %3")
                .arg(share->part)
                .arg(share->parts)
                .arg(share->sourceItem);
    if (!share->fromComanda.isEmpty())
        text += QStringLiteral(", vinda da comanda ") + share->fromComanda;
    return text;
}

} // namespace dc
