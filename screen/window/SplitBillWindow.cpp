/*
 * Builds the split-bill dialog as a view over a TfrmDividirConta. The constructor lays out the
 * item grid and its round buttons, the action panel, the information lines and the close button,
 * then the position panel last. It wires every click, key and grid callback to a screen handler.
 * Each operator action passes through run, which refuses re-entry, freezes both grid viewports
 * while the screen's runEvent executes the handler, and then calls refresh to copy the screen's
 * state back into the widgets. The screen's changed signal also leads to refresh, but only when no
 * handler is running, since run refreshes once it is done. done runs the screen's FormClose at
 * most once before the dialog closes.
 */
#include "screen/window/SplitBillWindow.h"

#include "platform/widgets/TouchButton.h"
#include "platform/widgets/TouchColours.h"
#include "screen/DisplayNumbers.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/ActionButton.h"
#include "screen/window/ScreenFonts.h"
#include "screen/window/ScreenGrid.h"
#include "screen/window/ScreenPictures.h"
#include "screen/window/WindowLayout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace dc {

namespace {

// Where things sit in the 749 x 346 client area, beside the fixed places of WindowLayout.h.
constexpr int roundButtonSide = 32;
// The visible item grid spans 17 + 616 = 633, so the round buttons start 3 px to the right of it.
constexpr int roundButtonLeft = 636;
// The panel shares the item grid's top (68) and height (253), so the action buttons line up with
// the list. It spans 671 to 747, just inside the 2 px frame of the 749-wide client area.
constexpr QRect actionPanel{671, 68, 76, 253};
// Four buttons of 56 and three gaps of 7 take 224 + 21 = 245 of the panel's 253 px.
// buildActionPanel centres them in that height.
constexpr int actionButtonHeight = 56;
constexpr int actionButtonGap = 7;
// The close button is placed at x = 749 - 2 - 6 - 40 = 701, y = 6, which is inside the frame in
// the top-right corner.
constexpr int closeButtonSide = 40;

// On the position panel (its own coordinates).
constexpr QRect positionListArea{12, 46, layout::positionGridPanelWidth, 219};
// The visible position list spans 12 + 75 = 87, so these buttons sit 8 px to its right.
constexpr int positionRoundLeft = 95;
constexpr int positionRoundSide = 36;
// The bottom is at 221 + 44 = 265, the same as the list area's bottom (46 + 219). The button sits
// under the round buttons, to the right of the list.
constexpr QRect confirmPositionsButton{139, 221, 73, 44};

// The dialog's own background, which shows between the panels. The panels paint the touch window
// colour themselves.
QColor windowBackground()
{
    return QColor(238, 238, 238);
}

// A panel that clips what it holds: the grids are wider than the part the operator sees.
QWidget* clipPanel(QWidget* parent, const QRect& geometry)
{
    // Qt clips child widgets to their parent's rectangle. A 657-wide grid inside this panel
    // therefore shows only the panel's width, and its scroll bar is cut off.
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    return panel;
}

// The position panel: white, with its own accent frame.
class FramedPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole panel first, then paints one strip of frameWidth in the accent colour along
    // each edge. The corners are painted twice.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), touch::windowColour());
        const int frame = layout::frameWidth;
        painter.fillRect(QRect(0, 0, width(), frame), touch::accentColour());
        painter.fillRect(QRect(0, height() - frame, width(), frame), touch::accentColour());
        painter.fillRect(QRect(0, 0, frame, height()), touch::accentColour());
        painter.fillRect(QRect(width() - frame, 0, frame, height()), touch::accentColour());
    }
};

// The background of the action panel, with no frame.
class WhitePanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), touch::windowColour());
    }
};

// Plain text keeps a caption from ever being read as rich text. A pixel size, rather than a point
// size, keeps the fixed places below valid at any screen resolution.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold)
{
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    shown->setFont(font);
    return shown;
}

} // namespace

// The build order matters: the position panel comes after the item side so that it stacks above
// the grid, and the signals are connected only after every widget they touch exists.
SplitBillWindow::SplitBillWindow(TfrmDividirConta& screen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_screen(screen)
{
    // The object names follow the screen's component names, so tests and automation can find each
    // widget by name.
    setObjectName(QStringLiteral("frmDividirConta"));
    setWindowTitle(layout::heading);
    setModal(true);
    // The window is frameless and fixed at the 749 x 346 client size, so every hard-coded
    // rectangle in this file holds.
    setFixedSize(layout::clientSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, windowBackground());
    colours.setColor(QPalette::WindowText, touch::textColour());
    setPalette(colours);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // children.
    setAutoFillBackground(true);

    QLabel* heading = label(this, QStringLiteral("lblCabecalho"), layout::heading, 16, true);
    heading->setAlignment(Qt::AlignCenter);
    // The label spans 60 to 689. Its centred text leaves the two ends of the row to lblResultado
    // (left) and lblArredondamento (right), which share the same row.
    heading->setGeometry(60, 8, layout::clientSize.width() - 120, 26);

    QLabel* code = label(this, QStringLiteral("lblCodTela"), layout::screenCode, 11, false);
    code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = code->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    code->setPalette(grey);
    // The label spans 589 to 741 and sits under the item grid (which ends at 68 + 253 = 321),
    // right-aligned against the frame.
    code->setGeometry(layout::clientSize.width() - 160, 325, 152, 16);

    buildItemSide();
    buildActionPanel();
    buildInformationLines();

    auto* close = new TouchButton(this);
    close->setObjectName(QStringLiteral("sbtSair"));
    close->setGlyph(screenGlyph(ScreenGlyph::Close));
    // x = 749 - 2 - 6 - 40 = 701, the same place as closeButtonSide describes.
    close->setGeometry(layout::clientSize.width() - layout::frameWidth - 6 - closeButtonSide, 6,
                       closeButtonSide, closeButtonSide);
    close->setToolTip(QStringLiteral("Sair"));
    close->setAccessibleName(QStringLiteral("Sair"));
    connect(close, &TouchButton::clicked, this, [this] { run(&TfrmDividirConta::sbtSairClick); });

    // Created last so it lies over the item grid when it is moved into view.
    buildPositionPanel();

    // While a handler runs, changed is ignored because run calls refresh once the handler has
    // finished. Refreshing mid-handler would draw half-done state.
    connect(&m_screen, &TfrmDividirConta::changed, this, [this] {
        if (!m_running)
            refresh();
    });
    // This goes through the overridden done, so FormClose runs before the dialog ends.
    connect(&m_screen, &TfrmDividirConta::closeRequested, this,
            [this] { done(QDialog::Accepted); });
    // Drawn once the handler is done: the cursor first, then the new rows into view.
    connect(&m_screen, &TfrmDividirConta::revealRow, this,
            [this](int row) { m_pendingReveal = row; });
    // The arrows and counts between the round buttons follow every scroll of the item grid, not
    // only screen changes.
    connect(m_items, &ScreenGrid::rowsInSightChanged, this, &SplitBillWindow::showRowsOutOfSight);

    // The item list starts with the keyboard, and the first refresh draws the screen's initial
    // state before the window is shown.
    m_items->setFocus();
    refresh();
}

SplitBillWindow::~SplitBillWindow() = default;

void SplitBillWindow::buildItemSide()
{
    QLabel* caption = label(this, QStringLiteral("lblProduto"), layout::itemListLabel, 13, true);
    caption->setGeometry(layout::itemGridPos.x(), 44, 300, 22);

    // The 616-wide clip holds the 657-wide grid, so its last 41 px, including the scroll bar, stay
    // hidden.
    QWidget* clip = clipPanel(this, QRect(layout::itemGridPos, layout::itemGridSize));
    ScreenGrid::Callbacks callbacks;
    callbacks.cellText = [this](int row, const GridColumn& column) {
        return m_screen.itemCellText(row, column);
    };
    callbacks.markPicture = [this](int row, const QString& field) {
        return m_screen.dbgProdutoDrawColumnCell(row, field);
    };
    // The key counts as handled when the screen used it, and also when run refused or the handler
    // failed. In those cases the grid does not act on the key itself.
    callbacks.keyDown = [this](int key) {
        bool used = false;
        // The lambda runs synchronously inside run, so capturing used by reference is valid.
        const bool completed = run([&] { used = m_screen.dbgProdutoKeyDown(key); });
        return used || !completed;
    };
    callbacks.doubleClicked = [this] { run(&TfrmDividirConta::dbgProdutoDblClick); };
    callbacks.titleClicked = [this](const QString& field) {
        run([&] { m_screen.dbgProdutoTitleClick(field); });
    };
    // A click on a row moves the screen's cursor through run. It is dropped while another handler
    // is running.
    callbacks.rowChosen = [this](int row) { run([&] { m_screen.setItemCursor(row); }); };
    // cellText, markPicture and rowIsNew call the screen directly rather than through run.
    callbacks.rowIsNew = [this](int row) { return m_screen.isNewRow(row); };
    m_items =
        new ScreenGrid(&m_screen.cdsItProdVend, itemGridColumns(), std::move(callbacks), clip);
    m_items->setObjectName(QStringLiteral("dbgProduto"));
    m_items->setAccessibleName(QStringLiteral("Produtos"));
    // The grid sits at the clip's origin at its full 657 width, so the clip decides what shows.
    m_items->setGeometry(0, 0, layout::gridWidth, layout::itemGridSize.height());

    const int top = layout::itemGridPos.y();
    // bottom = 68 + 253 - 32 = 289. The buttons land at First 68, Prior 108, Next 249 and Last
    // 289, which leaves 140 to 249 free for the row counts.
    const int bottom = top + layout::itemGridSize.height() - roundButtonSide;
    auto roundAt = [](int y) {
        return QRect(roundButtonLeft, y, roundButtonSide, roundButtonSide);
    };
    // Up buttons at the top of the list, down buttons at its foot.
    addRoundButton(this, QStringLiteral("sbtPrimeiro"), ScreenGlyph::First, roundAt(top),
                   &TfrmDividirConta::sbtPrimeiroClick)
        ->setAccessibleName(QStringLiteral("Primeiro item"));
    addRoundButton(this, QStringLiteral("sbtAnterior"), ScreenGlyph::Prior,
                   roundAt(top + roundButtonSide + 8), &TfrmDividirConta::sbtAnteriorClick)
        ->setAccessibleName(QStringLiteral("Item anterior"));
    addRoundButton(this, QStringLiteral("sbtProximo"), ScreenGlyph::Next,
                   roundAt(bottom - roundButtonSide - 8), &TfrmDividirConta::sbtProximoClick)
        ->setAccessibleName(QStringLiteral("Próximo item"));
    addRoundButton(this, QStringLiteral("sbtUltimo"), ScreenGlyph::Last, roundAt(bottom),
                   &TfrmDividirConta::sbtUltimoClick)
        ->setAccessibleName(QStringLiteral("Último item"));
}

void SplitBillWindow::buildActionPanel()
{
    QWidget* panel = new WhitePanel(this);
    panel->setObjectName(QStringLiteral("panBotoes"));
    panel->setGeometry(actionPanel);
    // 76 - 4 = 72 px wide, leaving 2 px on each side of the panel.
    const int width = actionPanel.width() - 4;
    // top = (253 - 224 - 21) / 2 = 4. The buttons start at 4, 67, 130 and 193, and the last one
    // ends at 249.
    int top = (actionPanel.height() - 4 * actionButtonHeight - 3 * actionButtonGap) / 2;
    // Each call returns the current slot and advances top by 63. The four calls are in separate
    // statements, so the buttons take the slots in the order written.
    auto next = [&] {
        const QRect place(2, top, width, actionButtonHeight);
        top += actionButtonHeight + actionButtonGap;
        return place;
    };
    m_sbtPosicao = addActionButton(panel, QStringLiteral("sbtPosicao"), layout::sbtPosicaoCaption,
                                   next(), &TfrmDividirConta::sbtPosicaoClick);
    m_sbtComanda = addActionButton(panel, QStringLiteral("sbtComanda"), layout::sbtComandaCaption,
                                   next(), &TfrmDividirConta::sbtComandaClick);
    m_sbtCancelar =
        addActionButton(panel, QStringLiteral("sbtCancelar"), layout::sbtCancelarCaption, next(),
                        &TfrmDividirConta::sbtCancelarClick);
    m_sbtConfirmar =
        addActionButton(panel, QStringLiteral("sbtConfirmar"), layout::sbtConfirmarCaption, next(),
                        &TfrmDividirConta::sbtConfirmarClick);
    ActionButton::matchCaptions({m_sbtPosicao, m_sbtComanda, m_sbtCancelar, m_sbtConfirmar});
}

void SplitBillWindow::buildPositionPanel()
{
    m_positionPanel = new FramedPanel(this);
    m_positionPanel->setObjectName(QStringLiteral("panPosicao"));
    // The panel starts wherever the screen says. refresh later moves it between the screen's
    // places rather than showing or hiding it.
    m_positionPanel->setGeometry(QRect(m_screen.panPosicaoPos(), layout::positionPanelSize));

    QLabel* caption =
        label(m_positionPanel, QStringLiteral("lblPosicao"), layout::positionListLabel, 13, true);
    caption->setGeometry(12, 12, 160, 24);

    // A 75-wide window onto the 657-wide position grid.
    QWidget* clip = clipPanel(m_positionPanel, positionListArea);
    ScreenGrid::Callbacks callbacks;
    callbacks.cellText = [this](int row, const GridColumn& column) {
        return m_screen.positionCellText(row, column);
    };
    callbacks.markPicture = [this](int row, const QString& field) {
        return m_screen.dbgPosicaoDrawColumnCell(row, field);
    };
    callbacks.keyDown = [this](int key) {
        // Enter confirms the chosen positions, as the panel's own button does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is handled before the screen's key handler ever sees it. It reports as used
            // even when run refuses.
            run(&TfrmDividirConta::sbtConfirmarPosClick);
            return true;
        }
        bool used = false;
        const bool completed = run([&] { used = m_screen.dbgPosicaoKeyDown(key); });
        return used || !completed;
    };
    callbacks.doubleClicked = [this] { run(&TfrmDividirConta::dbgPosicaoDblClick); };
    callbacks.titleClicked = [this](const QString& field) {
        run([&] { m_screen.dbgPosicaoTitleClick(field); });
    };
    callbacks.rowChosen = [this](int row) { run([&] { m_screen.setPositionCursor(row); }); };
    // Beside each chosen position, what it would receive from the marked items.
    callbacks.cellAside = [this](int row, const GridColumn& column) {
        if (column.field != QLatin1String("NRLUGARMESA"))
            return QString();
        const std::optional<double> amount = m_screen.positionAmount(row);
        return amount ? formatDecimal(*amount, 2) : QString();
    };
    m_positions =
        new ScreenGrid(&m_screen.cdsPosicao, positionGridColumns(), std::move(callbacks), clip);
    m_positions->setObjectName(QStringLiteral("dbgPosicao"));
    m_positions->setAccessibleName(QStringLiteral("Posições"));
    m_positions->setGeometry(0, 0, layout::gridWidth, positionListArea.height());

    const int top = positionListArea.top();
    // bottom() is top + height - 1 = 264, so bottom = 265 - 36 = 229. The buttons land at First
    // 46, Prior 88, Next 187 and Last 229.
    const int bottom = positionListArea.bottom() + 1 - positionRoundSide;
    const int gap = 6;
    // The table drives the four position buttons. Each row gives the object name, the spoken name,
    // the glyph, the top and the screen handler.
    const struct
    {
        const char* name;
        const char* spoken;
        ScreenGlyph glyph;
        int top;
        void (TfrmDividirConta::*handler)();
    } moves[] = {
        {"sbtPrimeiroPos", "Primeira posição", ScreenGlyph::First, top,
         &TfrmDividirConta::sbtPrimeiroPosClick},
        {"sbtAnteriorPos", "Posição anterior", ScreenGlyph::Prior, top + positionRoundSide + gap,
         &TfrmDividirConta::sbtAnteriorPosClick},
        {"sbtProximoPos", "Próxima posição", ScreenGlyph::Next, bottom - positionRoundSide - gap,
         &TfrmDividirConta::sbtProximoPosClick},
        {"sbtUltimoPos", "Última posição", ScreenGlyph::Last, bottom,
         &TfrmDividirConta::sbtUltimoPosClick},
    };
    for (const auto& move : moves) {
        // The spoken names contain accented letters and are read as UTF-8. The object names are
        // ASCII.
        addRoundButton(m_positionPanel, QString::fromLatin1(move.name), move.glyph,
                       QRect(positionRoundLeft, move.top, positionRoundSide, positionRoundSide),
                       move.handler)
            ->setAccessibleName(QString::fromUtf8(move.spoken));
    }

    auto* leave = new TouchButton(m_positionPanel);
    leave->setObjectName(QStringLiteral("sbtSairPos"));
    leave->setGlyph(screenGlyph(ScreenGlyph::Close));
    // x = 222 - 2 - 6 - 36 = 178, in the panel's top-right corner inside its frame.
    leave->setGeometry(layout::positionPanelSize.width() - layout::frameWidth - 6 - 36, 6, 36, 36);
    leave->setToolTip(QStringLiteral("Sair"));
    leave->setAccessibleName(QStringLiteral("Sair das posições"));
    connect(leave, &TouchButton::clicked, this,
            [this] { run(&TfrmDividirConta::sbtSairPosClick); });

    // This is the same handler that Enter reaches in the position grid's keyDown.
    addActionButton(m_positionPanel, QStringLiteral("sbtConfirmarPos"),
                    layout::sbtConfirmarPosCaption, confirmPositionsButton,
                    &TfrmDividirConta::sbtConfirmarPosClick);

    // Out of sight it must not take the keyboard either (Tab would walk into it).
    m_panelShown = m_screen.isPositionPanelShown();
    // m_panelShown is seeded here so that refresh reacts only to a later change in the panel's
    // state.
    m_positionPanel->setEnabled(m_panelShown);
}

void SplitBillWindow::buildInformationLines()
{
    // Only the room the fixed places leave: the heading row either side of the title, the
    // label row beside "Escolha os produtos", the strip under the grid left of the screen
    // code, and the gap between the round buttons.
    auto line = [this](const char* name, const QRect& place, int pixelSize, bool bold,
                       Qt::Alignment alignment) {
        auto* shown = new QLabel(this);
        shown->setObjectName(QLatin1String(name));
        shown->setTextFormat(Qt::PlainText);
        shown->setFont(condensedFont(pixelSize, bold));
        shown->setAlignment(alignment | Qt::AlignVCenter);
        shown->setGeometry(place);
        return shown;
    };
    // The result line spans 10 to 306 and the rounding line spans 442 to 696. Both sit at the ends
    // of the heading row.
    m_result = line("lblResultado", QRect(10, 8, 296, 26), 13, true, Qt::AlignLeft);
    m_rounding = line("lblArredondamento", QRect(442, 8, 254, 26), 13, true, Qt::AlignRight);
    QPalette warning = m_rounding->palette();
    // The rounding line gets its own warning colour, distinct from the grey screen code and the
    // default text colour.
    warning.setColor(QPalette::WindowText, QColor(176, 32, 32));
    m_rounding->setPalette(warning);
    // The summary spans 170 to 633, right-aligned to end at the item grid's visible right edge.
    m_summary = line("lblResumo", QRect(170, 44, 463, 22), 13, false, Qt::AlignRight);
    // The row details span 17 to 585 under the grid, stopping before the screen code at 589.
    m_rowDetails = line("lblLinhaAtual", QRect(17, 323, 568, 20), 12, false, Qt::AlignLeft);
    // The two counts sit at y 146 and 225, between the Prior button (ending at 140) and the Next
    // button (starting at 249), and overlap the round buttons' column.
    m_rowsAbove = line("lblLinhasAcima", QRect(632, 146, 40, 18), 12, true, Qt::AlignHCenter);
    m_rowsBelow = line("lblLinhasAbaixo", QRect(632, 225, 40, 18), 12, true, Qt::AlignHCenter);
}

namespace {

// A line that may not fit: cut with "…" on screen, whole in the tooltip and for screen
// readers, which read `emptyName` while it is empty.
void showLine(QLabel* label, const QString& text, const QString& emptyName)
{
    // The text is elided to the label's current width, so the geometry set in
    // buildInformationLines decides where the cut falls.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    // The text is set only when it changed, so a refresh after every handler does not re-lay out
    // unchanged labels.
    if (label->text() != shown)
        label->setText(shown);
    // The tooltip appears only when the text was cut. An empty tooltip removes a previous one.
    label->setToolTip(shown == text ? QString() : text);
    label->setAccessibleName(text.isEmpty() ? emptyName : text);
}

} // namespace

// The counts come from the item grid alone. An empty count leaves the label blank on screen but
// still gives it a spoken name.
void SplitBillWindow::showRowsOutOfSight()
{
    const int above = m_items->rowsAbove();
    const int below = m_items->rowsBelow();
    showLine(m_rowsAbove, above > 0 ? QStringLiteral("▲ %1").arg(above) : QString(),
             QStringLiteral("Nenhuma linha acima"));
    showLine(m_rowsBelow, below > 0 ? QStringLiteral("▼ %1").arg(below) : QString(),
             QStringLiteral("Nenhuma linha abaixo"));
    // This replaces the arrow-and-number name that showLine just set with a spoken phrase, for
    // example "3 linhas acima".
    if (above > 0)
        m_rowsAbove->setAccessibleName(QStringLiteral("%1 linhas acima").arg(above));
    if (below > 0)
        m_rowsBelow->setAccessibleName(QStringLiteral("%1 linhas abaixo").arg(below));
}

// A corner radius of half the height makes a square button round, for example 16 on the 32 px item
// buttons.
TouchButton* SplitBillWindow::addRoundButton(QWidget* parent, const QString& name,
                                             ScreenGlyph glyph, QRect geometry,
                                             void (TfrmDividirConta::*handler)())
{
    auto* button = new TouchButton(parent);
    button->setObjectName(name);
    button->setGlyph(screenGlyph(glyph));
    button->setGeometry(geometry);
    button->setCornerRadius(geometry.height() / 2);
    // The arrows of the focused grid do the same from the keyboard.
    button->setFocusPolicy(Qt::NoFocus);
    // handler is captured by value, so each button keeps its own member pointer.
    connect(button, &TouchButton::clicked, this, [this, handler] { run(handler); });
    return button;
}

ActionButton* SplitBillWindow::addActionButton(QWidget* parent, const QString& name,
                                               const QString& caption, QRect geometry,
                                               void (TfrmDividirConta::*handler)())
{
    auto* button = new ActionButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    connect(button, &TouchButton::clicked, this, [this, handler] { run(handler); });
    return button;
}

// Wraps a member handler of the screen so that both overloads share the re-entry guard and the
// refresh.
bool SplitBillWindow::run(void (TfrmDividirConta::*handler)())
{
    return run([this, handler] { (m_screen.*handler)(); });
}

// Returns false without doing anything when a handler is already running. Otherwise it returns
// what runEvent reports.
bool SplitBillWindow::run(const std::function<void()>& handler)
{
    // A grid reporting its own movement while a handler walks the tables, or a click that
    // slipped in while a notice was up, must not start a second handler inside the first.
    if (m_running)
        return false;
    // The flag is set before the viewports freeze, so any callback the freeze or the handler
    // triggers is already refused.
    m_running = true;
    // A handler filters and walks the tables, and a notice it shows lets the window paint in
    // between: the grids keep their last picture until the handler is done.
    m_items->viewport()->setUpdatesEnabled(false);
    m_positions->viewport()->setUpdatesEnabled(false);
    // runEvent keeps the handler's failure from reaching Qt's event loop. Its result is passed
    // back to the caller as completed.
    const bool completed = m_screen.runEvent(handler);
    m_running = false;
    m_items->viewport()->setUpdatesEnabled(true);
    m_positions->viewport()->setUpdatesEnabled(true);
    // A notice, the keypad or the picker shown by the handler has closed: the keyboard comes
    // back here even where no window manager hands it back (a till without a desktop).
    if (isVisible() && !isActiveWindow())
        activateWindow();
    // Every handler that actually ran is followed by a full redraw. A refused call returns earlier
    // without one.
    refresh();
    return completed;
}

// Reads everything from the screen each time, with no diffing beyond the panel's place and the
// shown flag. It is cheap to call after every handler.
void SplitBillWindow::refresh()
{
    m_sbtPosicao->setEnabled(m_screen.sbtPosicaoEnabled());
    m_sbtComanda->setEnabled(m_screen.sbtComandaEnabled());
    m_sbtCancelar->setEnabled(m_screen.sbtCancelarEnabled());
    m_sbtConfirmar->setEnabled(m_screen.sbtConfirmarEnabled());

    // The panel is moved, never hidden: below the client area nobody sees it.
    if (m_positionPanel->pos() != m_screen.panPosicaoPos())
        m_positionPanel->move(m_screen.panPosicaoPos());
    const bool shown = m_screen.isPositionPanelShown();
    // This acts only on a change. When the panel appears, the position list takes the keyboard.
    // When it leaves, focus goes back to the items before the panel is disabled, so Qt does not
    // pick a focus widget of its own.
    if (shown != m_panelShown) {
        m_panelShown = shown;
        if (shown) {
            m_positionPanel->setEnabled(true);
            m_positions->setFocus();
        } else {
            m_items->setFocus();
            m_positionPanel->setEnabled(false);
        }
    }

    // Each grid shows the cursor of its own table, given as the row among the visible ones.
    m_items->showCursor(m_screen.cdsItProdVend.currentVisibleRow());
    m_positions->showCursor(m_screen.cdsPosicao.currentVisibleRow());
    // The reveal that the screen asked for during the handler is applied after the cursors. -1
    // means none is pending.
    if (m_pendingReveal >= 0) {
        m_items->revealRow(m_pendingReveal);
        m_pendingReveal = -1;
    }
    // The new-rows colour and the amounts beside the positions follow the marks.
    m_items->viewport()->update();
    m_positions->viewport()->update();

    showLine(m_result, m_screen.resultLine(), QStringLiteral("Resultado"));
    showLine(m_rounding, m_screen.roundingLine(), QStringLiteral("Arredondamento"));
    showLine(m_summary, m_screen.summaryLine(), QStringLiteral("Resumo da comanda"));
    showLine(m_rowDetails, m_screen.currentRowDetails(), QStringLiteral("Item atual"));
    showRowsOutOfSight();
}

// closeRequested, Escape, the close button and QDialog's own reject all end here. m_formClosed
// makes FormClose run once whichever way comes first.
void SplitBillWindow::done(int result)
{
    if (!m_formClosed) {
        m_formClosed = true;
        // Whatever runEvent reports, the dialog still closes.
        m_screen.runEvent(&TfrmDividirConta::FormClose);
    }
    QDialog::done(result);
}

// The frame is drawn on the dialog itself, beneath its children. It stays visible only where no
// child covers the outer 2 px.
void SplitBillWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const int frame = layout::frameWidth;
    const QColor accent = touch::accentColour();
    painter.fillRect(QRect(0, 0, width(), frame), accent);
    painter.fillRect(QRect(0, height() - frame, width(), frame), accent);
    painter.fillRect(QRect(0, 0, frame, height()), accent);
    painter.fillRect(QRect(width() - frame, 0, frame, height()), accent);
}

void SplitBillWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when the window is
    // restored. The dialog is centred only when the program shows it.
    if (!event->spontaneous()) {
        // The primary screen is used when the dialog has not been given a screen yet. With no
        // screen at all, it keeps its position.
        QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        if (shownOn)
            move(shownOn->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void SplitBillWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is masked out, so Escape on a keypad still counts as a plain Escape.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Escape is caught before QDialog, which would otherwise reject the dialog directly. Here it
    // goes to the screen's leave handlers instead, and the screen decides whether to close.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (m_panelShown)
            run(&TfrmDividirConta::sbtSairPosClick);
        else
            run(&TfrmDividirConta::sbtSairClick);
        event->accept();
        return;
    }
    // Every other key keeps QDialog's default handling.
    QDialog::keyPressEvent(event);
}

} // namespace dc
