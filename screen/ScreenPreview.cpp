// The split-bill screen's preview and results: what the marks would give each target before
// the confirm, and what the last confirm or undo did. Every amount is the share arithmetic's.

#include "screen/TfrmDividirConta.h"
#include "service/DataModule.h"

namespace dc {

namespace {

const QString IDCHECK = QStringLiteral("IDCHECK");
const QString NRPRODCOMVEN = QStringLiteral("NRPRODCOMVEN");

// Reads a visible row's field as the grid shows it; a table without the field answers empty text
// instead of failing, so the preview shows blanks.
QString visibleText(const MemoryTable& table, int row, const QString& field)
{
    const int column = table.fieldIndex(field);
    if (column < 0)
        return QString();
    return MemoryTable::cellText(table.fields().at(column), table.visibleValue(row, column));
}

} // namespace

// Every item row goes into the request with its mark; refreshPreview passes 0 targets when nothing
// is targeted.
ShareRequest TfrmDividirConta::previewRequest(int targets) const
{
    ShareRequest request;
    request.items = shareItemsFromTable(cdsItProdVend);
    request.targets = targets;
    // The confirm asks before splitting a whole combined promotion; the preview shows what a
    // yes would split.
    request.marks = ShareMarks::AsConfirmed;
    // With no data module, exactCents stays false.
    request.exactCents = rdmDividirConta != nullptr && rdmDividirConta->exactCents();
    return request;
}

QStringList TfrmDividirConta::markedPositions() const
{
    QStringList marked;
    if (!cdsPosicao.isActive())
        return marked;
    // Only rows the current filter leaves visible are walked, and the marked positions are then
    // put in the order positionTargetOrder gives.
    for (int row = 0; row < cdsPosicao.visibleRowCount(); ++row) {
        if (visibleText(cdsPosicao, row, IDCHECK) == QLatin1String("S"))
            marked << visibleText(cdsPosicao, row, QStringLiteral("NRLUGARMESA"));
    }
    return positionTargetOrder(marked);
}

TargetKind TfrmDividirConta::pendingTargets(QStringList& targets) const
{
    targets.clear();
    // Any mode other than "1" splits by positions; mode "1" splits into the comandas listed in
    // cdsComandas.
    if (idModoDivisao != QLatin1String("1")) {
        targets = markedPositions();
        return targets.isEmpty() ? TargetKind::None : TargetKind::Positions;
    }
    if (!cdsComandas.isActive() || cdsComandas.isEmpty())
        return TargetKind::None;
    // An even split among people repeats the comanda itself once per person; the picker never
    // lists a comanda twice.
    QSet<QString> comandas;
    for (int row = 0; row < cdsComandas.visibleRowCount(); ++row) {
        targets << visibleText(cdsComandas, row, QStringLiteral("DSCOMANDA"));
        comandas.insert(visibleText(cdsComandas, row, QStringLiteral("NRCOMANDA")));
    }
    // Rows for one comanda repeated three times give People with three targets; rows of two
    // different comandas, or a single row, give Comandas.
    return targets.size() >= 2 && comandas.size() == 1 ? TargetKind::People : TargetKind::Comandas;
}

void TfrmDividirConta::refreshPreview()
{
    // With no item table everything the preview holds is reset, so the summary and the amounts go
    // blank.
    if (!cdsItProdVend.isActive()) {
        m_preview = SharePlan();
        m_previewPositions.clear();
        m_comandaTotal = 0;
        m_previewTargets.clear();
        return;
    }
    QStringList targets;
    const TargetKind kind = pendingTargets(targets);
    // Position names are kept only for a position split, so in the other modes positionAmount
    // finds no target.
    m_previewPositions = kind == TargetKind::Positions ? targets : QStringList();
    m_preview = planShares(previewRequest(kind == TargetKind::None ? 0 : targets.size()));

    // The comanda's total is what the arithmetic takes when every item is split.
    ShareRequest whole = previewRequest(0);
    // AsSent takes the marks exactly as set here, not widened the way a confirm would widen them.
    whole.marks = ShareMarks::AsSent;
    for (ShareItem& item : whole.items)
        item.marked = true;
    m_comandaTotal = planShares(whole).markedTotal;
    m_previewTargets = targetsText(kind, targets);
}

QString TfrmDividirConta::summaryLine() const
{
    // The label is read when shown: the entry sets it after the start-up.
    if (!cdsItProdVend.isActive())
        return QString();
    return comandaSummaryText(dsComanda, m_comandaTotal, m_preview.markedTotal, m_previewTargets);
}

std::optional<double> TfrmDividirConta::positionAmount(int visibleRow) const
{
    if (visibleRow < 0 || visibleRow >= cdsPosicao.visibleRowCount())
        return std::nullopt;
    // A row is matched to its share by position name, in the order markedPositions returned, and
    // it must still be marked; an unmarked or unknown row shows no amount.
    const qsizetype target = m_previewPositions.indexOf(
        visibleText(cdsPosicao, visibleRow, QStringLiteral("NRLUGARMESA")));
    if (target < 0 || target >= m_preview.targetTotals.size() ||
        visibleText(cdsPosicao, visibleRow, IDCHECK) != QLatin1String("S"))
        return std::nullopt;
    return m_preview.targetTotals.at(target);
}

QList<double> TfrmDividirConta::comandaAmounts(int comandas) const
{
    if (comandas < 1 || !cdsItProdVend.isActive())
        return {};
    // Plans afresh for the count the picker asks about, apart from the stored preview.
    return planShares(previewRequest(comandas)).targetTotals;
}

QString TfrmDividirConta::peopleShareLine(const QString& typed) const
{
    bool whole = false;
    // Only a whole number of at least 2 gets a line, the same rule confirmComandas applies once
    // the keypad closes.
    const int people = typed.trimmed().toInt(&whole);
    if (!whole || people < 2 || !cdsItProdVend.isActive())
        return QString();
    return peopleShareText(planShares(previewRequest(people)));
}

// ---- results -----------------------------------------------------------------------------

QSet<QString> TfrmDividirConta::itemNumbers(bool marked, bool shares) const
{
    // Collects the NRPRODCOMVEN of visible rows, keeping only marked rows when `marked` is set and
    // only shares when `shares` is set; with both false it collects every visible item.
    QSet<QString> numbers;
    for (int row = 0; row < cdsItProdVend.visibleRowCount(); ++row) {
        if (marked && visibleText(cdsItProdVend, row, IDCHECK) != QLatin1String("S"))
            continue;
        if (shares &&
            visibleText(cdsItProdVend, row, QStringLiteral("IDDIVIDECONTA")) != QLatin1String("S"))
            continue;
        numbers.insert(visibleText(cdsItProdVend, row, NRPRODCOMVEN));
    }
    return numbers;
}

void TfrmDividirConta::rememberNewRows(const QSet<QString>& before)
{
    // New rows are numbers that were not there before the confirm or undo; the first of them in
    // grid order is revealed, and the others are only highlighted through isNewRow.
    m_newRows = itemNumbers(false, false) - before;
    for (int row = 0; row < cdsItProdVend.visibleRowCount(); ++row) {
        if (m_newRows.contains(visibleText(cdsItProdVend, row, NRPRODCOMVEN))) {
            Q_EMIT revealRow(row);
            return;
        }
    }
}

bool TfrmDividirConta::isNewRow(int visibleRow) const
{
    if (m_newRows.isEmpty() || visibleRow < 0 || visibleRow >= cdsItProdVend.visibleRowCount())
        return false;
    return m_newRows.contains(visibleText(cdsItProdVend, visibleRow, NRPRODCOMVEN));
}

int TfrmDividirConta::partsUndone(const QSet<QString>& removedShares) const
{
    int parts = 0;
    QSet<QString> counted;
    // A labelled share adds its origin's part count once per source item and comanda, so removing
    // all three parts of one item adds 3 in total; an unlabelled share adds 1.
    for (const QString& number : removedShares) {
        const auto label = m_shareLabels.constFind(number);
        if (label == m_shareLabels.constEnd()) {
            ++parts;
            continue;
        }
        const QString origin = label->sourceItem + QLatin1Char('|') + label->fromComanda;
        if (!counted.contains(origin)) {
            counted.insert(origin);
            parts += label->parts;
        }
    }
    return parts;
}

void TfrmDividirConta::readShareLabels()
{
    m_shareLabels.clear();
    // Labels are fetched only when some visible row is a share, and the branch, sale and comanda
    // come from the first visible row.
    if (!cdsItProdVend.isActive() || itemNumbers(false, true).isEmpty())
        return;
    const QString branch = visibleText(cdsItProdVend, 0, QStringLiteral("CDFILIAL"));
    const QString sale = visibleText(cdsItProdVend, 0, QStringLiteral("NRVENDAREST"));
    const QString comanda = visibleText(cdsItProdVend, 0, QStringLiteral("NRCOMANDA"));
    m_shareLabels = getShareLabels(branch, sale, comanda);
}

QString TfrmDividirConta::currentRowDetails() const
{
    // A refused undo's explanation takes the place of the row details until runEvent clears it at
    // the next event.
    if (!m_undoRefusal.isEmpty())
        return m_undoRefusal;
    const int row = cdsItProdVend.isActive() ? cdsItProdVend.currentVisibleRow() : -1;
    if (row < 0)
        return QString();
    // The label is found by item number; a row that has none shows only its product name.
    const auto label = m_shareLabels.constFind(visibleText(cdsItProdVend, row, NRPRODCOMVEN));
    return rowDetailsText(visibleText(cdsItProdVend, row, QStringLiteral("NMPRODUTO")),
                          label == m_shareLabels.constEnd() ? nullptr : &*label);
}

} // namespace dc
