#pragma once

#include "platform/hostlib/Messages.h"
#include "screen/GridCells.h"
#include "screen/PreviewTexts.h"
#include "service/ShareArithmetic.h"
#include "service/ShareLabels.h"
#include "shared/DividirContaExport.h"
#include "shared/MemoryTable.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace dc {

// The split-bill screen's logic: its tables, counters and scalar fields, what the window
// shows (enabled buttons, where the position panel is) and every event handler. No widget
// lives here; the window in screen/window draws this state, redraws on changed(), and
// forwards each event through runEvent().
class TfrmDividirConta : public QObject
{
    Q_OBJECT

public:
    DIVIDIRCONTA_EXPORT explicit TfrmDividirConta(QObject* parent = nullptr);
    DIVIDIRCONTA_EXPORT ~TfrmDividirConta() override;

    // ---- scalar fields, in declaration order -------------------------------------------
    qint32 nrProdMarcados = 0; // marks counted by the item events, never recounted
    qint32 nrPosMarcadas = 0;  // the same for positions
    QString cdProdConsum;      // from the parameters file; no screen rule uses it
    QString cdProdConsuf;      // from the parameters file; no screen rule uses it
    QString cdProdCouver;      // the couvert product, never marked
    QString dsComanda;         // label of the comanda being split
    QString idModoDivisao;     // "1" into comandas, "2" among positions
    QString cdFilial;
    QString cdLoja;

    // ---- tables ------------------------------------------------------------------------
    MemoryTable cdsItProdVend;    // the comanda's items, by NRPRODCOMVEN, IDCHECK the mark
    MemoryTable cdsItProdVendAux; // staging: the host's packet, copies during a confirm
    MemoryTable cdsPosicao;       // the table's positions, by NRLUGARMESA, IDCHECK the mark
    MemoryTable cdsParametrosPim; // the parameters file as loaded
    MemoryTable cdsComandas;      // target comandas of a split into comandas

    TMessages msgPadrao;

    // ---- start-up and closing ----------------------------------------------------------
    // Connects the service, reads the parameters file, loads the host's items with every
    // mark cleared and builds the positions. Throws on failure (the entry reports it).
    DIVIDIRCONTA_EXPORT void InicializaForm(const QVariant& items, const QString& comandas,
                                            const QString& modoDivisao);
    DIVIDIRCONTA_EXPORT void FormClose();    // the window's close event
    DIVIDIRCONTA_EXPORT void sbtSairClick(); // asks the window to close (closeRequested)
    bool isCloseRequested() const { return m_closeRequested; }

    // ---- what the window shows ---------------------------------------------------------
    bool sbtPosicaoEnabled() const { return m_posicaoEnabled; }
    bool sbtComandaEnabled() const { return m_comandaEnabled; }
    bool sbtCancelarEnabled() const { return m_cancelarEnabled; }
    bool sbtConfirmarEnabled() const { return m_confirmarEnabled; }
    QPoint panPosicaoPos() const { return m_panPosicaoPos; }
    bool isPositionPanelShown() const;

    // ---- events ------------------------------------------------------------------------
    // Runs one event handler for the window by the rule both screens share (dispatchEvent):
    // an operation stop ends it silently, any other error with its text shown as a notice,
    // and the screen stays open. Emits changed() after every event. Returns true when the
    // handler ran to its end.
    bool runEvent(const std::function<void()>& handler);
    bool runEvent(void (TfrmDividirConta::*handler)())
    {
        return runEvent([this, handler] { (this->*handler)(); });
    }

    // Item grid.
    DIVIDIRCONTA_EXPORT void dbgProdutoDblClick();
    // Space (key code 32) acts as a double-click; answers whether the key was used, other
    // keys keep the grid's own behaviour.
    DIVIDIRCONTA_EXPORT bool dbgProdutoKeyDown(int key);
    DIVIDIRCONTA_EXPORT void dbgProdutoTitleClick(const QString& field);
    DIVIDIRCONTA_EXPORT void cdsItProdVendCalcFields(CalcRow& row) const;
    DIVIDIRCONTA_EXPORT void sbtPrimeiroClick();
    DIVIDIRCONTA_EXPORT void sbtAnteriorClick();
    DIVIDIRCONTA_EXPORT void sbtProximoClick();
    DIVIDIRCONTA_EXPORT void sbtUltimoClick();

    // Position grid and panel.
    DIVIDIRCONTA_EXPORT void dbgPosicaoDblClick();
    DIVIDIRCONTA_EXPORT bool dbgPosicaoKeyDown(int key);
    DIVIDIRCONTA_EXPORT void dbgPosicaoTitleClick(const QString& field);
    DIVIDIRCONTA_EXPORT void sbtPrimeiroPosClick();
    DIVIDIRCONTA_EXPORT void sbtAnteriorPosClick();
    DIVIDIRCONTA_EXPORT void sbtProximoPosClick();
    DIVIDIRCONTA_EXPORT void sbtUltimoPosClick();
    DIVIDIRCONTA_EXPORT void sbtPosicaoClick();
    DIVIDIRCONTA_EXPORT void sbtConfirmarPosClick();
    DIVIDIRCONTA_EXPORT void sbtSairPosClick();

    // Split, undo and choosing comandas.
    DIVIDIRCONTA_EXPORT void sbtConfirmarClick();
    DIVIDIRCONTA_EXPORT void sbtCancelarClick();
    DIVIDIRCONTA_EXPORT void sbtComandaClick();

    // ---- cell drawing ------------------------------------------------------------------
    // The picture of the mark column for a visible row, or nothing when the cell keeps the
    // grid's default drawing (another column, or an empty table).
    DIVIDIRCONTA_EXPORT std::optional<MarkPicture>
    dbgProdutoDrawColumnCell(int row, const QString& field) const;
    DIVIDIRCONTA_EXPORT std::optional<MarkPicture>
    dbgPosicaoDrawColumnCell(int row, const QString& field) const;
    // The text of a visible row's cell in the item or position grid.
    QString itemCellText(int row, const GridColumn& column) const;
    QString positionCellText(int row, const GridColumn& column) const;

    // The grid's selection moved: the table's cursor follows (no event, nothing refused).
    void setItemCursor(int row);
    void setPositionCursor(int row);

    // ---- money before the confirm, results after it ------------------------------------
    // The share arithmetic's answer for the marks and the pending targets (as the confirm
    // would send them, promotions extended), worked out again after every event.
    const SharePlan& preview() const { return m_preview; }
    // Recomputes the preview; runEvent and the start-up call it.
    void refreshPreview();
    // "Comanda 0000000012: R$ 397,60 · marcados R$ 49,90 · Posições 01, 02".
    QString summaryLine() const;
    // The cents the shares would drop (or the exact cents would add), and refusals.
    QString roundingLine() const { return roundingText(m_preview); }
    // What a marked position would receive; nothing for an unmarked one.
    std::optional<double> positionAmount(int visibleRow) const;
    // What each of `comandas` target comandas, in the picker's order, would receive.
    QList<double> comandaAmounts(int comandas) const;
    // The people keypad's line while `typed` is keyed in.
    QString peopleShareLine(const QString& typed) const;

    // What the last confirm or undo did ("2 itens divididos em 3 posições").
    QString resultLine() const { return m_resultLine; }
    // A row the last confirm or undo brought (a new share, a restored item), marked until the
    // operator's next action.
    bool isNewRow(int visibleRow) const;
    // The strip under the grid: the current row's whole product name and, for a share,
    // which part of which item it is and where it came from; right after a refused undo,
    // which item no longer adds up, until the operator's next action.
    QString currentRowDetails() const;
    const QHash<QString, ShareLabel>& shareLabels() const { return m_shareLabels; }

    // ---- rules shared by the handlers --------------------------------------------------
    bool isItemMarkable() const; // the current item
    // Enables the undo button exactly when some item is a share made by a split.
    void refreshUndoButton();

Q_SIGNALS:
    // Something the window draws changed: enabled buttons, the panel, a cursor.
    void changed();
    void closeRequested();
    // A confirm or an undo brought new rows: the window scrolls the first into view (the
    // cursor itself stays on the first item).
    void revealRow(int visibleRow);

private:
    void notice(const QString& key) const;
    bool question(const QString& key) const;
    void showErrorNotice(const QString& text) const;
    bool anyItemMarked() const;
    void confirmPositions();
    void confirmComandas();
    void extendMarksToPromotions(); // OperationStop when the operator says no
    void sendSplit();
    // False when the service's answer is a text (shown) instead of the items.
    bool loadRefreshedItems(const QVariant& items);
    void setPanelPosition(QPoint position);
    void setButtons(bool posicao, bool comanda, bool cancelar, bool confirmar);
    void abandonPendingEdits();
    ShareRequest previewRequest(int targets) const;
    QStringList markedPositions() const;
    TargetKind pendingTargets(QStringList& targets) const;
    QSet<QString> itemNumbers(bool marked, bool shares) const;
    void rememberNewRows(const QSet<QString>& before);
    void readShareLabels();
    // How many parts an undo gathered: a share counts its siblings in other comandas too.
    int partsUndone(const QSet<QString>& removedShares) const;

    bool m_posicaoEnabled = false;
    bool m_comandaEnabled = false;
    bool m_cancelarEnabled = false;
    bool m_confirmarEnabled = true;
    QPoint m_panPosicaoPos;
    bool m_closeRequested = false;

    SharePlan m_preview;
    QStringList m_previewPositions; // the marked positions, in the order the split walks them
    double m_comandaTotal = 0;
    QString m_previewTargets; // "Posições 01, 02", "3 pessoas", or empty
    QString m_resultLine;
    QSet<QString> m_newRows; // NRPRODCOMVEN
    QString m_undoRefusal;   // what a refused undo found, shown in the strip
    QHash<QString, ShareLabel> m_shareLabels;
};

// The screen of the call in progress, or none.
extern DIVIDIRCONTA_EXPORT TfrmDividirConta* frmDividirConta;
// The screen of this call has been built and started.
extern DIVIDIRCONTA_EXPORT bool boCriado;

// The unit's start-up at package load: clears boCriado (once, however often it is entered).
void startScreenUnit();

} // namespace dc
