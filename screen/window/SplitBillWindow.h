#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace dc {

class ActionButton;
class ScreenGrid;
class TfrmDividirConta;
class TouchButton;
enum class ScreenGlyph;

// The split-bill window: draws the state of a TfrmDividirConta and hands every operator action
// to it through runEvent, so no failure reaches Qt's event loop. It keeps no state of its own
// beyond what the drawing needs. Its children carry the screen's component names
// (dbgProduto, sbtConfirmar, panPosicao, ...), for tests and automation.
//
// Keys: Space marks the current row of the focused grid, the arrows move in it, Alt with the
// underlined letter presses an action button, Enter in the position list confirms the panel,
// Escape leaves the position panel when it is shown and the screen otherwise.
class SplitBillWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SplitBillWindow(TfrmDividirConta& screen, QWidget* parent = nullptr);
    ~SplitBillWindow() override;

    TfrmDividirConta& form() const { return m_screen; }
    ScreenGrid* itemGrid() const { return m_items; }
    ScreenGrid* positionGrid() const { return m_positions; }
    QWidget* positionPanel() const { return m_positionPanel; }

    // Ends the modal showing; the screen's close event runs once, whichever way it closes.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildItemSide();
    void buildActionPanel();
    void buildPositionPanel();
    TouchButton* addRoundButton(QWidget* parent, const QString& name, ScreenGlyph glyph,
                                QRect geometry, void (TfrmDividirConta::*handler)());
    ActionButton* addActionButton(QWidget* parent, const QString& name, const QString& caption,
                                  QRect geometry, void (TfrmDividirConta::*handler)());

    // Runs one handler of the screen with the grids frozen, then draws the result.
    bool run(const std::function<void()>& handler);
    bool run(void (TfrmDividirConta::*handler)());
    // Draws the screen's state: enabled buttons, the panel's place, the cursors, the focus,
    // the preview and result lines.
    void refresh();
    void buildInformationLines();
    void showRowsOutOfSight();

    TfrmDividirConta& m_screen;
    ScreenGrid* m_items = nullptr;
    ScreenGrid* m_positions = nullptr;
    QWidget* m_positionPanel = nullptr;
    ActionButton* m_sbtPosicao = nullptr;
    ActionButton* m_sbtComanda = nullptr;
    ActionButton* m_sbtCancelar = nullptr;
    ActionButton* m_sbtConfirmar = nullptr;
    QLabel* m_result = nullptr;     // heading row, left: what the last confirm or undo did
    QLabel* m_rounding = nullptr;   // heading row, right: the cents the shares would drop
    QLabel* m_summary = nullptr;    // beside "Escolha os produtos": comanda, totals, targets
    QLabel* m_rowDetails = nullptr; // under the grid: the current row in full
    QLabel* m_rowsAbove = nullptr;  // between the round buttons: rows out of sight
    QLabel* m_rowsBelow = nullptr;
    int m_pendingReveal = -1;
    bool m_running = false;
    bool m_panelShown = false;
    bool m_formClosed = false;
};

} // namespace dc
