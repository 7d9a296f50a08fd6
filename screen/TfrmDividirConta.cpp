/*
 * Runs the split-bill screen's logic for a window that forwards events and paints what it is told.
 * The host's items and the table's positions are loaded into in-memory tables, the operator's
 * "S"/"N" marks are kept on their rows, and a confirmed split or an undo is sent to the service.
 * InicializaForm opens and fills the tables the events then work on. idModoDivisao chooses the
 * mode: "1" splits into comandas chosen in the picker or repeated once per person, and any other
 * value splits into marked positions. A refusal shows a notice and ends the event through
 * operationStop, and ScopedFilter removes the filter an event set however the event ends.
 */
#include "screen/TfrmDividirConta.h"

#include "platform/errors/ModuleError.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/MessageService.h"
#include "platform/hostlib/Numbers.h"
#include "platform/keypad/KeypadShareLine.h"
#include "screen/EventDispatch.h"
#include "screen/OperationStop.h"
#include "screen/ParametersFile.h"
#include "screen/ScreenLayout.h"
#include "screen/ScreenMessages.h"
#include "screen/SharePreviewHooks.h"
#include "service/DataModule.h"
#include "service/Lookups.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "service/UndoMismatch.h"
#include "shared/RowLayouts.h"

#include <QMetaType>

namespace dc {

TfrmDividirConta* frmDividirConta = nullptr;
bool boCriado = false;

void startScreenUnit()
{
    // The body runs once per process; later calls leave boCriado as it is.
    static bool started = false;
    if (started)
        return;
    started = true;
    boCriado = false;
}

namespace {

const QString unitName = QStringLiteral("Cli_Vok00110");
const QString yes = QStringLiteral("S");
const QString no = QStringLiteral("N");
const QString IDCHECK = QStringLiteral("IDCHECK");
const QString IDDIVIDECONTA = QStringLiteral("IDDIVIDECONTA");
const QString CDPRODUTO = QStringLiteral("CDPRODUTO");
const QString NRSEQPRODCOM = QStringLiteral("NRSEQPRODCOM");
const QString markedFilter = QStringLiteral("IDCHECK = 'S'");
// Key code of the space bar, which toggles a mark the same way a double click does.
constexpr int spaceKey = 32;

// A filter an event puts on a table, removed (and its text cleared) however the event ends.
class ScopedFilter
{
public:
    ScopedFilter(MemoryTable& table, const QString& expression) : m_table(table)
    {
        // The expression is set before filtering is switched on, so the view is built once with
        // it.
        m_table.setFilter(expression);
        m_table.setFiltered(true);
    }
    ~ScopedFilter()
    {
        try {
            m_table.cancel(); // an edit left by a failure must not be posted into the view
            m_table.setFiltered(false);
            m_table.setFilter(QString());
        } catch (...) {
            // Removing a filter cannot fail on a readable table; never throw from here.
        }
    }
    ScopedFilter(const ScopedFilter&) = delete;
    ScopedFilter& operator=(const ScopedFilter&) = delete;

private:
    MemoryTable& m_table;
};

void setMark(MemoryTable& table, const QString& mark)
{
    // Each mark change is posted at once, so a filter on the mark judges the row again straight
    // away.
    table.edit();
    table.setValue(IDCHECK, mark);
    table.post();
}

// Compares the cell's shown text on visible rows only, so a filtered table is searched within its
// filter; a missing field answers false.
bool anyVisibleRowHolds(const MemoryTable& table, const QString& field, const QString& text)
{
    const int column = table.fieldIndex(field);
    if (column < 0)
        return false;
    for (int row = 0; row < table.visibleRowCount(); ++row) {
        if (MemoryTable::cellText(table.fields().at(column), table.visibleValue(row, column)) ==
            text)
            return true;
    }
    return false;
}

void moveToVisibleRow(MemoryTable& table, int row)
{
    // The cursor is moved by stepping from the first row, so the row number counts in the table's
    // current order; an inactive table or an out-of-range row leaves the cursor alone.
    if (!table.isActive() || row < 0 || row >= table.recordCount())
        return;
    table.first();
    for (int i = 0; i < row; ++i)
        table.next();
}

void emptyIfActive(MemoryTable& table)
{
    if (table.isActive())
        table.emptyTable();
}

// The position lookup's answer, "12" -> 12. Anything else (no number for the sale, or the
// database's error text) stops the start-up with words a cashier can act on.
int positionCountFrom(const QString& answer)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    if (ok)
        return value;
    // An answer of " 12 " gives 12 after trimming; an empty answer adds nothing to the plain
    // sentence.
    const QString plain =
        QStringLiteral("Não foi possível saber quantas posições tem a mesa desta comanda.");
    throw ModuleError(ModuleError::Kind::RequestRefused,
                      answer.trimmed().isEmpty() ? plain : plain + QLatin1Char(' ') + answer);
}

} // namespace

TfrmDividirConta::TfrmDividirConta(QObject* parent)
    : QObject(parent), cdsItProdVend(QString::fromLatin1(itemTableName)),
      cdsItProdVendAux(QStringLiteral("cdsItProdVendAux")),
      cdsPosicao(QString::fromLatin1(positionTableName)),
      cdsParametrosPim(QStringLiteral("cdsParametrosPim")),
      cdsComandas(QString::fromLatin1(comandaTableName)), msgPadrao(splitScreenMessages()),
      m_panPosicaoPos(layout::positionPanelHidden)
{
    configureScreenItemTable(cdsItProdVend);
    // TOTAL is computed for each row by cdsItProdVendCalcFields and is never copied from the
    // host's packet.
    cdsItProdVend.setCalcHandler([this](CalcRow& row) { cdsItProdVendCalcFields(row); });
    configurePositionTable(cdsPosicao);
}

TfrmDividirConta::~TfrmDividirConta() = default;

// ---- start-up and closing ---------------------------------------------------------------

void TfrmDividirConta::InicializaForm(const QVariant& items, const QString& comandas,
                                      const QString& modoDivisao)
{
    // The counters restart at zero, matching the marks, which all start as "N" below.
    nrProdMarcados = 0;
    nrPosMarcadas = 0;
    setPanelPosition(layout::positionPanelHidden);

    // Opened before any service call below is made.
    ensureDataModule().adcDividirConta.open();

    // The file is read only while its table is still empty, so a second start-up keeps the codes
    // first read; with no file the codes stay as they were.
    if (cdsParametrosPim.isEmpty()) {
        PimParameters parameters;
        if (readParametersFile(cdsParametrosPim, parameters)) {
            cdProdConsum = parameters.CDPRODCONSUM;
            cdProdConsuf = parameters.CDPRODCONSUF;
            cdProdCouver = parameters.CDPRODCOUVER;
            cdFilial = parameters.CDFILIAL;
            cdLoja = parameters.CDLOJA;
        }
    }

    if (!cdsItProdVend.isActive())
        cdsItProdVend.open();
    if (!cdsPosicao.isActive())
        cdsPosicao.open();

    idModoDivisao = modoDivisao;

    // The host's rows, field by field by name; the mark always starts cleared and TOTAL is
    // computed, whatever the packet carries.
    cdsItProdVendAux.loadFromVariant(items);
    const FieldList& fields = cdsItProdVend.fields();
    QList<int> sources;
    // sources maps each screen field to its column in the host's packet, with -1 for the mark and
    // for calculated fields; a stored field the packet lacks stops the start-up before any row is
    // copied.
    for (const FieldDef& field : fields) {
        int source = -1;
        if (!field.calculated && field.name != IDCHECK) {
            source = cdsItProdVendAux.fieldIndex(field.name);
            if (source < 0)
                throw ModuleError(
                    ModuleError::Kind::BadPacket,
                    QStringLiteral("O pacote de itens não tem o campo %1.").arg(field.name));
        }
        sources.append(source);
    }
    const int check = cdsItProdVend.fieldIndex(IDCHECK);
    for (cdsItProdVendAux.first(); !cdsItProdVendAux.eof(); cdsItProdVendAux.next()) {
        cdsItProdVend.insert();
        for (int i = 0; i < fields.size(); ++i) {
            // The mark is forced to "N" on each copied row; fields mapped to -1 are left to their
            // defaults or to the calc handler.
            if (i == check)
                cdsItProdVend.setValue(i, no);
            else if (sources.at(i) >= 0)
                cdsItProdVend.setValue(i, cdsItProdVendAux.value(sources.at(i)));
        }
        cdsItProdVend.post();
    }
    cdsItProdVend.first();
    // With no item there is no sale to ask for positions, and nothing to split.
    if (cdsItProdVend.isEmpty())
        throw ModuleError(ModuleError::Kind::RequestRefused,
                          QStringLiteral("A comanda não tem itens para dividir."));

    // The position count is asked for the first item's branch and the comandas the host passed.
    const QString positions =
        getNrPosMesa(cdsItProdVend.asString(QStringLiteral("CDFILIAL")), comandas);
    const int count = positionCountFrom(positions);
    // Positions are inserted from the count down to 1; each insert goes ahead of the row added
    // last, so the grid lists them in ascending order.
    for (int n = count; n >= 1; --n) {
        cdsPosicao.insert();
        cdsPosicao.setValue(QString::fromLatin1(positionIndexField), Ajusta(QString::number(n), 2));
        cdsPosicao.setValue(IDCHECK, no);
        cdsPosicao.post();
    }
    cdsPosicao.first();

    refreshUndoButton();
    // The position button is enabled only in mode "2" and the comanda button only in mode "1";
    // undo keeps what refreshUndoButton has just set, and confirm is always enabled.
    setButtons(idModoDivisao == QLatin1String("2"), idModoDivisao == QLatin1String("1"),
               m_cancelarEnabled, true);
    cdsItProdVend.first();
    // Labels are read before the preview so the row details can name each share's origin.
    readShareLabels();
    refreshPreview();
    Q_EMIT changed();
}

void TfrmDividirConta::FormClose()
{
    boCriado = false;
}

void TfrmDividirConta::sbtSairClick()
{
    m_closeRequested = true;
    Q_EMIT closeRequested();
}

// ---- what the window shows --------------------------------------------------------------

bool TfrmDividirConta::isPositionPanelShown() const
{
    return m_panPosicaoPos == layout::positionPanelShown;
}

void TfrmDividirConta::setPanelPosition(QPoint position)
{
    // changed is emitted only on a real move, so repeated calls do not make the window repaint.
    if (m_panPosicaoPos == position)
        return;
    m_panPosicaoPos = position;
    Q_EMIT changed();
}

void TfrmDividirConta::setButtons(bool posicao, bool comanda, bool cancelar, bool confirmar)
{
    // As with the panel, changed is emitted only when some button's state really changes.
    if (m_posicaoEnabled == posicao && m_comandaEnabled == comanda &&
        m_cancelarEnabled == cancelar && m_confirmarEnabled == confirmar)
        return;
    m_posicaoEnabled = posicao;
    m_comandaEnabled = comanda;
    m_cancelarEnabled = cancelar;
    m_confirmarEnabled = confirmar;
    Q_EMIT changed();
}

void TfrmDividirConta::refreshUndoButton()
{
    // Undo is enabled exactly when some visible item is a share made by a split.
    setButtons(m_posicaoEnabled, m_comandaEnabled,
               anyVisibleRowHolds(cdsItProdVend, IDDIVIDECONTA, yes), m_confirmarEnabled);
}

// ---- events -----------------------------------------------------------------------------

bool TfrmDividirConta::runEvent(const std::function<void()>& handler)
{
    // What the last confirm or undo brought stays marked until the operator's next action.
    m_newRows.clear();
    m_undoRefusal.clear();
    // completed is false for an operation stop and for an error alike, but either way the preview
    // is refreshed and changed is emitted.
    const bool completed = dispatchEvent(
        handler, [this] { abandonPendingEdits(); },
        [this](const QString& text) { showErrorNotice(text); });
    try {
        refreshPreview();
    } catch (...) {
        // The preview is a help; a table it cannot read leaves the last one on screen.
    }
    Q_EMIT changed();
    return completed;
}

void TfrmDividirConta::abandonPendingEdits()
{
    // Cancels on every table the screen owns, whichever one the failing handler was editing.
    for (MemoryTable* table :
         {&cdsItProdVend, &cdsItProdVendAux, &cdsPosicao, &cdsParametrosPim, &cdsComandas})
        table->cancel();
}

void TfrmDividirConta::notice(const QString& key) const
{
    // Shows the key's text from msgPadrao as information; notice and question differ only in the
    // fourth flag and the message type.
    Mensagem(msgPadrao.Msg(key), QString(), no, no, TTipoMsg::Informacao, QString(), QString(), 0);
}

bool TfrmDividirConta::question(const QString& key) const
{
    // Answers the operator's choice as a bool, so a refused question can end the event.
    return Mensagem(msgPadrao.Msg(key), QString(), no, yes, TTipoMsg::Pergunta, QString(),
                    QString(), 0);
}

void TfrmDividirConta::showErrorNotice(const QString& text) const
{
    try {
        Mensagem(text, QString(), no, no, TTipoMsg::Informacao, QString(), QString(), 0);
    } catch (...) {
        // A message window that fails cannot be told about it; the event ends all the same.
    }
}

// ---- item grid --------------------------------------------------------------------------

bool TfrmDividirConta::isItemMarkable() const
{
    // Only an unsplit item, whose flag is exactly "N", other than the couvert can be marked; any
    // other flag value counts as not markable.
    return cdsItProdVend.asString(IDDIVIDECONTA) == no &&
           cdsItProdVend.asString(CDPRODUTO) != cdProdCouver;
}

void TfrmDividirConta::dbgProdutoDblClick()
{
    if (cdsItProdVend.isEmpty())
        return;
    // Any mark other than "N" is cleared; an unmarked item is marked only when isItemMarkable
    // allows it, and otherwise nothing changes.
    if (cdsItProdVend.asString(IDCHECK) != no) {
        setMark(cdsItProdVend, no);
        --nrProdMarcados;
    } else if (isItemMarkable()) {
        setMark(cdsItProdVend, yes);
        ++nrProdMarcados;
    }
}

bool TfrmDividirConta::dbgProdutoKeyDown(int key)
{
    // Answers whether the key was handled, so the window can stop passing it on.
    if (key != spaceKey)
        return false;
    dbgProdutoDblClick();
    return true;
}

void TfrmDividirConta::dbgProdutoTitleClick(const QString& field)
{
    if (field != IDCHECK)
        return;
    cdsItProdVend.first();
    // With no item counted as marked, a click on the title marks every markable item; otherwise it
    // clears every "S" and resets the count, leaving the cursor on the first row either way.
    if (nrProdMarcados <= 0) {
        for (; !cdsItProdVend.eof(); cdsItProdVend.next()) {
            if (isItemMarkable()) {
                setMark(cdsItProdVend, yes);
                ++nrProdMarcados;
            }
        }
    } else {
        for (; !cdsItProdVend.eof(); cdsItProdVend.next()) {
            if (cdsItProdVend.asString(IDCHECK) == yes)
                setMark(cdsItProdVend, no);
        }
        nrProdMarcados = 0;
    }
    cdsItProdVend.first();
}

void TfrmDividirConta::cdsItProdVendCalcFields(CalcRow& row) const
{
    static const QString total = QStringLiteral("TOTAL");
    // TOTAL comes from itemLineTotal applied to the quantity, the unit price, the discount and the
    // surcharge.
    row.setValue(total, itemLineTotal(row.asFloat(QStringLiteral("QTPRODCOMVEN")),
                                      row.asFloat(QStringLiteral("VRPRECCOMVEN")),
                                      row.asFloat(QStringLiteral("VRDESCCOMVEN")),
                                      row.asFloat(QStringLiteral("VRACRCOMVEN"))));
}

void TfrmDividirConta::sbtPrimeiroClick()
{
    cdsItProdVend.first();
}

void TfrmDividirConta::sbtAnteriorClick()
{
    cdsItProdVend.prior();
}

void TfrmDividirConta::sbtProximoClick()
{
    cdsItProdVend.next();
}

void TfrmDividirConta::sbtUltimoClick()
{
    cdsItProdVend.last();
}

// ---- position grid and panel ------------------------------------------------------------

void TfrmDividirConta::dbgPosicaoDblClick()
{
    if (cdsPosicao.isEmpty())
        return;
    // Unlike an item, a position can always be marked.
    if (cdsPosicao.asString(IDCHECK) != no) {
        setMark(cdsPosicao, no);
        --nrPosMarcadas;
    } else {
        setMark(cdsPosicao, yes);
        ++nrPosMarcadas;
    }
}

bool TfrmDividirConta::dbgPosicaoKeyDown(int key)
{
    if (key != spaceKey)
        return false;
    dbgPosicaoDblClick();
    return true;
}

void TfrmDividirConta::dbgPosicaoTitleClick(const QString& field)
{
    if (field != IDCHECK)
        return;
    cdsPosicao.first();
    // Marks every position or clears every mark, by the same rule as the item title.
    if (nrPosMarcadas < 1) {
        for (; !cdsPosicao.eof(); cdsPosicao.next()) {
            setMark(cdsPosicao, yes);
            ++nrPosMarcadas;
        }
    } else {
        for (; !cdsPosicao.eof(); cdsPosicao.next()) {
            if (cdsPosicao.asString(IDCHECK) == yes)
                setMark(cdsPosicao, no);
        }
        nrPosMarcadas = 0;
    }
    cdsPosicao.first();
}

void TfrmDividirConta::sbtPrimeiroPosClick()
{
    cdsPosicao.first();
}

void TfrmDividirConta::sbtAnteriorPosClick()
{
    cdsPosicao.prior();
}

void TfrmDividirConta::sbtProximoPosClick()
{
    cdsPosicao.next();
}

void TfrmDividirConta::sbtUltimoPosClick()
{
    cdsPosicao.last();
}

void TfrmDividirConta::sbtPosicaoClick()
{
    setPanelPosition(layout::positionPanelShown);
}

void TfrmDividirConta::confirmPositions()
{
    // Only marked positions are counted under the filter; fewer than two refuses the split, and
    // the filter is lifted on the way out, also when operationStop throws.
    ScopedFilter marked(cdsPosicao, markedFilter);
    if (cdsPosicao.recordCount() <= 1) {
        notice(msgkey::POS_INF);
        operationStop();
    }
}

void TfrmDividirConta::sbtConfirmarPosClick()
{
    // A refused check throws before the panel moves, so the panel stays open for another choice.
    confirmPositions();
    setPanelPosition(layout::positionPanelHidden);
}

void TfrmDividirConta::sbtSairPosClick()
{
    {
        ScopedFilter marked(cdsPosicao, markedFilter);
        // Each posted row leaves the filtered view, so the first row is always the next one.
        while (!cdsPosicao.isEmpty()) {
            cdsPosicao.first();
            setMark(cdsPosicao, no);
        }
        // The count is reset only after every "S" has been cleared in the loop above.
        nrPosMarcadas = 0;
    }
    setPanelPosition(layout::positionPanelHidden);
}

// ---- confirming a split -----------------------------------------------------------------

bool TfrmDividirConta::anyItemMarked() const
{
    return anyVisibleRowHolds(cdsItProdVend, IDCHECK, yes);
}

void TfrmDividirConta::confirmComandas()
{
    // Comandas already loaded from the picker are used as they are; only when there are none is an
    // even split among people set up.
    if (!cdsComandas.isEmpty())
        return; // the targets chosen in the picker

    if (!anyItemMarked()) {
        notice(msgkey::PROD_INF);
        refreshUndoButton();
        cdsItProdVend.first();
        operationStop();
    }

    // Looks the current comanda up; MensagemMetodo gets the call's name, the unit and a
    // branch-store-comanda key for its report.
    const QVariant found = MensagemMetodo(
        getValComanda(cdFilial, cdLoja, dsComanda), true, 0, QStringLiteral("getValComanda"),
        unitName, cdFilial + QLatin1Char('-') + cdLoja + QLatin1Char('-') + dsComanda, QString());
    if (found.isNull())
        operationStop(); // MensagemMetodo has shown the failure
    cdsComandas.loadFromVariant(found);
    cdsComandas.first();
    if (cdsComandas.isEmpty()) {
        notice(msgkey::CMD_INF);
        operationStop();
    }

    // An even split among people: the comanda itself once per person. The keypad shows what
    // each would pay as the digits come.
    QString typed;
    // peopleShareLine is lent to the keypad only while this call runs; Scoped puts the earlier
    // hook back when confirmComandas ends, also when it throws.
    const KeypadShareLineHook::Scoped shareLine(
        keypadShareLine, [this](const QString& digits) { return peopleShareLine(digits); });
    const bool confirmed =
        TecladoNumerico(typed, msgPadrao.Msg(msgkey::DIV_CONTA), msgPadrao.Msg(msgkey::INF_QTD_DIV),
                        msgPadrao.Msg(msgkey::QTD_DEVE), 2, 0, 0, 0, QString(), QString());
    if (!confirmed) {
        refreshUndoButton();
        cdsItProdVend.first();
        // Leaving the keypad also empties the looked-up row, so the next confirm looks it up
        // again.
        cdsComandas.emptyTable();
        operationStop();
    }
    // The keypad gives digits; anything that is not a whole number counts as too few people.
    bool whole = false;
    const int people = typed.trimmed().toInt(&whole);
    if (!whole || people < 2) {
        notice(msgkey::QTD_INV);
        refreshUndoButton();
        cdsItProdVend.first();
        cdsComandas.emptyTable();
        operationStop();
    }
    const QString comanda = cdsComandas.asString(QStringLiteral("NRCOMANDA"));
    const QString sale = cdsComandas.asString(QStringLiteral("NRVENDAREST"));
    // people minus one copies are added to the looked-up row, so 3 people give three rows of the
    // same comanda, which pendingTargets reads as People.
    for (int n = 1; n < people; ++n) {
        cdsComandas.insert(); // ahead of the row added last: the looked-up row ends last
        cdsComandas.setValue(QStringLiteral("CDFILIAL"), cdFilial);
        cdsComandas.setValue(QStringLiteral("NRVENDAREST"), sale);
        cdsComandas.setValue(QStringLiteral("NRCOMANDA"), comanda);
        cdsComandas.setValue(QStringLiteral("DSCOMANDA"), dsComanda);
        cdsComandas.post();
    }
}

void TfrmDividirConta::extendMarksToPromotions()
{
    // The marked promotion items are read from a copy, so their list stays fixed while marks are
    // set on cdsItProdVend.
    cdsItProdVendAux.loadPacket(cdsItProdVend.toPacket());
    ScopedFilter promotions(cdsItProdVendAux,
                            QStringLiteral("IDCHECK = 'S' AND NRSEQPRODCOM <> ''"));
    // No marked item belongs to a promotion, so there is nothing to ask or extend.
    if (cdsItProdVendAux.isEmpty())
        return;
    // A no ends the whole confirm before anything is sent.
    if (!question(msgkey::CONF_DIV_PROMO))
        operationStop();
    for (cdsItProdVendAux.first(); !cdsItProdVendAux.eof(); cdsItProdVendAux.next()) {
        // The value is quoted as a literal: a quote inside it neither ends nor widens the
        // filter.
        ScopedFilter promotion(cdsItProdVend,
                               NRSEQPRODCOM + QStringLiteral(" = ") +
                                   MemoryTable::quoted(cdsItProdVendAux.asString(NRSEQPRODCOM)));
        // Marks every item of the same promotion, including items already marked.
        for (cdsItProdVend.first(); !cdsItProdVend.eof(); cdsItProdVend.next())
            setMark(cdsItProdVend, yes);
    }
}

void TfrmDividirConta::sendSplit()
{
    const bool intoComandas = idModoDivisao == QLatin1String("1");
    // Item numbers taken before the call tell the new rows and the refused ones apart afterwards.
    const QSet<QString> before = itemNumbers(false, false);
    const QSet<QString> sent = itemNumbers(true, false);
    QStringList targets;
    // Targets are read before sending so the result line counts what was sent.
    const TargetKind kind = pendingTargets(targets);
    const QString method =
        intoComandas ? QStringLiteral("setDividirContaCMD") : QStringLiteral("setDividirConta");
    const QVariant answer =
        intoComandas ? setDividirContaCMD(cdsItProdVend.data(), cdsComandas.data(), dsComanda)
                     : setDividirConta(cdsItProdVend.data(), cdsPosicao.data());
    const QVariant result = MensagemMetodo(answer, true, 0, method, unitName, QString(), QString());
    if (result.isNull())
        operationStop(); // MensagemMetodo has shown the failure; nothing changes here
    // The answer holds the refreshed items first and the refused products' text second.
    const QVariantList parts = result.toList();
    if (parts.size() < 2)
        throw ModuleError(ModuleError::Kind::BadPacket,
                          QStringLiteral("Resposta inesperada de %1.").arg(method));

    if (loadRefreshedItems(parts.at(0))) {
        const QSet<QString> after = itemNumbers(false, false);
        // A sent item still present after the reload was not split: 3 marked items with 1 still
        // there give "2 itens divididos ...; 1 recusado".
        const int refusedCount = static_cast<int>((sent & after).size());
        m_resultLine = splitResultText(static_cast<int>(sent.size()) - refusedCount, refusedCount,
                                       kind, static_cast<int>(targets.size()));
        readShareLabels();
        rememberNewRows(before);
    }
    const QString refused = parts.at(1).toString();
    if (!EmptyString(refused)) {
        QString text = msgPadrao.Msg(msgkey::DIVISAO_INV);
        // The refused list takes the place of %s, after two carriage returns.
        text.replace(QStringLiteral("%s"), QStringLiteral("\r\r") + refused);
        Mensagem(text, QString(), no, no, TTipoMsg::Informacao, QString(), QString(), 0);
    }
}

bool TfrmDividirConta::loadRefreshedItems(const QVariant& items)
{
    // The split or undo stands (it was committed); only reading the comanda again failed.
    // The database's text tells the cashier why the list is old, and the rest of the event
    // still runs. A stale row sent again is refused by the service, so nothing is split twice.
    if (items.metaType().id() == QMetaType::QString) {
        showErrorNotice(items.toString());
        return false;
    }
    cdsItProdVend.loadFromVariant(items);
    return true;
}

void TfrmDividirConta::sbtConfirmarClick()
{
    // Mode "1" gathers comandas or people and any other mode checks the marked positions; either
    // step may end the event.
    if (idModoDivisao == QLatin1String("1"))
        confirmComandas();
    else
        confirmPositions();

    // Marks are checked again here, because confirmComandas checks them only when it has to look
    // the comanda up.
    if (!anyItemMarked()) {
        notice(msgkey::PROD_INF);
    } else {
        extendMarksToPromotions();
        sendSplit();
    }
    refreshUndoButton();
    cdsItProdVend.first();
}

// ---- undo and choosing comandas ---------------------------------------------------------

void TfrmDividirConta::sbtCancelarClick()
{
    // Two empty slots the undo call fills; the first receives the refreshed items.
    QVariantList holder{QVariant(), QVariant()};
    // Branch, sale and comanda come from the first item row.
    cdsItProdVend.first();
    const QString filial = cdsItProdVend.asString(QStringLiteral("CDFILIAL"));
    const QString sale = cdsItProdVend.asString(QStringLiteral("NRVENDAREST"));
    const QString comanda = cdsItProdVend.asString(QStringLiteral("NRCOMANDA"));

    QVariant answer;
    if (idModoDivisao == QLatin1String("1")) {
        // In comanda mode only the origin comanda may undo.
        if (!Vd_ComandaOrigem(filial, comanda).toBool()) {
            notice(msgkey::CANC_CMD_ORIG);
            operationStop();
        }
        answer = setCancelaDivisaoCMD(filial, sale, comanda, holder);
    } else {
        answer = setCancelaDivisao(filial, sale, comanda, holder);
    }

    if (answer.metaType().id() == QMetaType::QString) {
        // The undo failed and was rolled back: report it and leave everything as it was.
        showErrorNotice(answer.toString());
        operationStop();
    }
    // true means undone; false means refused, and the CONTA_RECEB notice then follows.
    if (answer.toBool()) {
        const QSet<QString> before = itemNumbers(false, false);
        const QSet<QString> shares = itemNumbers(false, true);
        if (loadRefreshedItems(holder.at(0))) {
            const QSet<QString> after = itemNumbers(false, false);
            // Parts are the shares that vanished and items are the numbers that appeared: three
            // parts of one item gone and one row back give "3 partes voltaram a 1 item".
            m_resultLine = undoResultText(partsUndone(shares - after),
                                          static_cast<int>((after - before).size()));
            readShareLabels();
            rememberNewRows(before);
        }
    } else {
        m_resultLine = undoRefusedText();
        notice(msgkey::CONTA_RECEB);
        // The answer only says "refused": read, without writing, which item no longer adds
        // up, with the same kind rules as the undo that refused.
        const ShareOrigin kind =
            idModoDivisao == QLatin1String("1") ? ShareOrigin::Comandas : ShareOrigin::Positions;
        // A refusal text is kept only when a mismatch is found; otherwise the row details stay as
        // they are.
        if (const auto mismatch = getUndoMismatch(kind, filial, sale, comanda))
            m_undoRefusal = undoMismatchText(*mismatch);
    }

    refreshUndoButton();
    cdsItProdVend.first();
    // Comandas chosen for a split are dropped after any undo, whether it was done or refused.
    emptyIfActive(cdsComandas);
}

void TfrmDividirConta::sbtComandaClick()
{
    // The picker shows beside each comanda what it would receive.
    const ComandaAmountsHook::Scoped amounts(
        pickerComandaAmounts, [this](int comandas) { return comandaAmounts(comandas); });
    const QVariant chosen = comandaPickerHook(dsComanda);
    // A null answer means the picker was left without a choice.
    if (chosen.isNull())
        emptyIfActive(cdsComandas); // left without a choice: the earlier one is gone too
    else
        cdsComandas.loadFromVariant(chosen);
}

// ---- cell drawing -----------------------------------------------------------------------

std::optional<MarkPicture> TfrmDividirConta::dbgProdutoDrawColumnCell(int row,
                                                                      const QString& field) const
{
    // Only the mark column of a valid visible row gets a picture; nullopt leaves the cell to the
    // grid's default drawing.
    if (field != IDCHECK || cdsItProdVend.isEmpty() || row < 0 ||
        row >= cdsItProdVend.visibleRowCount())
        return std::nullopt;
    auto text = [&](const QString& name) {
        const int column = cdsItProdVend.fieldIndex(name);
        return MemoryTable::cellText(cdsItProdVend.fields().at(column),
                                     cdsItProdVend.visibleValue(row, column));
    };
    return itemMarkPicture(text(IDCHECK), text(IDDIVIDECONTA), text(CDPRODUTO), cdProdCouver);
}

std::optional<MarkPicture> TfrmDividirConta::dbgPosicaoDrawColumnCell(int row,
                                                                      const QString& field) const
{
    if (field != IDCHECK || cdsPosicao.isEmpty() || row < 0 || row >= cdsPosicao.visibleRowCount())
        return std::nullopt;
    // A position reads the mark's raw value, not its display text.
    return positionMarkPicture(cdsPosicao.visibleValue(row, IDCHECK).toString());
}

QString TfrmDividirConta::itemCellText(int row, const GridColumn& column) const
{
    if (row < 0 || row >= cdsItProdVend.visibleRowCount())
        return QString();
    return gridCellText(column, cdsItProdVend.visibleValue(row, column.field));
}

QString TfrmDividirConta::positionCellText(int row, const GridColumn& column) const
{
    if (row < 0 || row >= cdsPosicao.visibleRowCount())
        return QString();
    return gridCellText(column, cdsPosicao.visibleValue(row, column.field));
}

void TfrmDividirConta::setItemCursor(int row)
{
    // The window's row number is taken as a place in the table's current order.
    moveToVisibleRow(cdsItProdVend, row);
}

void TfrmDividirConta::setPositionCursor(int row)
{
    moveToVisibleRow(cdsPosicao, row);
}

} // namespace dc
