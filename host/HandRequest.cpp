/*
 * Turns comanda keys and hand-typed item numbers, positions and labels into the packets a split
 * expects. Input that cannot be used throws RequestRefused with the text to show. Each typed value
 * is trimmed and brought to a fixed width with Ajusta before it is compared or looked up.
 * packetOrThrow is the common gate: a lookup answer that is not a packet is rethrown as its text.
 * lookedUpComanda and peopleTargets both build their rows with comandaRow, so the two kinds of
 * target row share one column order.
 */
#include "host/HandRequest.h"

#include "platform/hostlib/Numbers.h"
#include "service/DataModule.h"
#include "service/Lookups.h"
#include "service/ServiceErrors.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

namespace dc {

namespace {

// A lookup's packet, or its error text thrown as it came.
DataPacket packetOrThrow(const QVariant& answer)
{
    if (!DataPacket::isPacket(answer))
        throw RequestRefused(answer.toString());
    return DataPacket::fromVariant(answer);
}

// The row holds filial, sale, comanda number and label, in that order.
QVariantList comandaRow(const QString& CDFILIAL, const QString& NRVENDAREST,
                        const QString& NRCOMANDA, const QString& DSCOMANDA)
{
    return {CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA};
}

QVariantList lookedUpComanda(const QString& CDFILIAL, const QString& CDLOJA, const QString& label)
{
    const QString code = Ajusta(label, 10);
    const DataPacket found = packetOrThrow(getValComanda(CDFILIAL, CDLOJA, code));
    // An empty answer means the label is unknown in this filial and store.
    if (found.rowCount() == 0) {
        throw RequestRefused(QStringLiteral("Comanda %1 não cadastrada na filial %2, loja %3.")
                                 .arg(code, CDFILIAL, CDLOJA));
    }
    auto text = [&](const char* field) {
        // Only the first row is read; any further rows the lookup returns are ignored.
        return found.rows().first().at(found.fieldIndex(QLatin1String(field))).toString();
    };
    return comandaRow(text("CDFILIAL"), text("NRVENDAREST"), text("NRCOMANDA"), text("DSCOMANDA"));
}

} // namespace

QVariant markedComandaItems(const QString& CDFILIAL, const QString& NRVENDAREST,
                            const QString& NRCOMANDA, const QStringList& numbers)
{
    const DataPacket items =
        packetOrThrow(ensureDataModule().getItProdVend(CDFILIAL, NRVENDAREST, NRCOMANDA));
    // Both indexes are used without a check, so the items packet must hold IDCHECK and
    // NRPRODCOMVEN.
    const int check = items.fieldIndex(QStringLiteral("IDCHECK"));
    const int number = items.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    QStringList wanted;
    // Duplicates are tested after Ajusta, so two spellings it brings to the same number are
    // refused as one number given twice.
    for (const QString& typed : numbers) {
        const QString number = Ajusta(typed.trimmed(), 6);
        if (wanted.contains(number))
            throw RequestRefused(
                QStringLiteral("O produto %1 aparece mais de uma vez em --mark.").arg(number));
        wanted << number;
    }
    // When the packet has no IDDIVIDECONTA the index is negative and the whole-item check below is
    // skipped.
    const int share = items.fieldIndex(QStringLiteral("IDDIVIDECONTA"));
    QList<QVariantList> rows = items.rows();
    QStringList found;
    for (QVariantList& row : rows) {
        const bool marked = wanted.contains(row[number].toString());
        // As on the screen, only a whole item may be marked: a share split again could never
        // be undone, since its saved copy keeps nothing of the item it came from.
        if (marked && share >= 0 && row[share].toString() != QLatin1String("N"))
            throw RequestRefused(QStringLiteral("O produto %1 já é parte de uma divisão; desfaça "
                                                "a divisão antes de dividi-lo de novo.")
                                     .arg(row[number].toString()));
        // Every row's IDCHECK is rewritten, so a mark the lookup returned is cleared unless its
        // number was listed.
        row[check] = marked ? QStringLiteral("S") : QStringLiteral("N");
        if (marked)
            found << row[number].toString();
    }
    // Runs after the whole pass, so a refusal for an already split item comes before one for a
    // number the comanda lacks.
    for (const QString& item : std::as_const(wanted)) {
        if (!found.contains(item))
            throw RequestRefused(
                QStringLiteral("O produto %1 não está na comanda %2.").arg(item, NRCOMANDA));
    }
    // The lookup's fields are kept as they came; only the IDCHECK values differ.
    return DataPacket(items.fields(), rows).toVariant();
}

QVariant chosenPositions(const QStringList& positions)
{
    QList<QVariantList> rows;
    // Each row is S followed by the position brought to 2 characters; an empty list gives a packet
    // with no rows.
    for (const QString& position : positions)
        rows << QVariantList{QStringLiteral("S"), Ajusta(position.trimmed(), 2)};
    return DataPacket(positionRowFields(), rows).toVariant();
}

QVariant pickedComandas(const QString& CDFILIAL, const QString& CDLOJA, const QStringList& labels,
                        const QString& mainLabel)
{
    QStringList codes;
    // The main label is appended last, so it becomes the last target row; the case-insensitive
    // test treats labels that differ only in case as the same comanda.
    for (const QString& label : labels + QStringList{mainLabel}) {
        const QString code = Ajusta(label.trimmed(), 10);
        if (codes.contains(code, Qt::CaseInsensitive))
            throw RequestRefused(
                QStringLiteral("Comanda %1 já selecionada para a divisão.").arg(code));
        codes << code;
    }
    QList<QVariantList> rows;
    // Lookups start only once every duplicate is ruled out; the first unknown label throws, and no
    // packet is returned.
    for (const QString& code : std::as_const(codes))
        rows << lookedUpComanda(CDFILIAL, CDLOJA, code);
    return DataPacket(comandaRowFields(), rows).toVariant();
}

QVariant peopleTargets(const QString& CDFILIAL, const QString& NRVENDAREST,
                       const QString& NRCOMANDA, const QString& DSCOMANDA, int people)
{
    QList<QVariantList> rows;
    // Zero or fewer people give a packet with no rows.
    for (int person = 0; person < people; ++person)
        rows << comandaRow(CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA);
    return DataPacket(comandaRowFields(), rows).toVariant();
}

} // namespace dc
