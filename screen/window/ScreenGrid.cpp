/*
 * ScreenGrid is a read-only table view over a MemoryTableModel that shows only the configured
 * columns, in their configured order and widths. GridTitles paints the header. GridCells paints
 * each cell from the Callbacks: it asks for the row's fill, then a mark picture, then the text and
 * an optional right-aligned "aside" amount. The view's own events are forwarded to the same
 * callbacks. m_settingCursor separates cursor moves made by the program from the operator's, so
 * only the operator's moves reach rowChosen. Accessors such as shownText and shownAside return
 * exactly what the delegate would paint.
 */
#include "screen/window/ScreenGrid.h"

#include "platform/widgets/TouchColours.h"
#include "screen/window/ScreenFonts.h"
#include "screen/window/ScreenPictures.h"
#include "screen/window/WindowLayout.h"
#include "shared/MemoryTable.h"
#include "shared/MemoryTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace dc {

namespace {

// The current row stands out in a tint of the accent, its text still dark enough to read.
QColor currentRowColour()
{
    return QColor(247, 208, 188);
}
QColor gridLineColour()
{
    return QColor(214, 214, 214);
}
// What the last confirm or undo brought: a pale green apart from the accent's tints.
QColor newRowColour()
{
    return QColor(214, 238, 203);
}

// Every alignment other than Right is drawn left-aligned, and all cells are centred vertically.
Qt::Alignment alignmentOf(const GridColumn& column)
{
    return (column.alignment == CellAlignment::Right ? Qt::AlignRight : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

// Accent title row, white bold titles that wrap onto a second line rather than being cut,
// and a check mark over the mark column.
class GridTitles : public QHeaderView
{
public:
    // The const_cast only serves to make the grid the header's QObject parent, so the grid owns
    // and deletes it.
    explicit GridTitles(const ScreenGrid* grid)
        : QHeaderView(Qt::Horizontal, const_cast<ScreenGrid*>(grid)), m_grid(grid)
    {
        setFont(condensedFont(12, true));
        // The mark column is narrower than a header allows by default.
        setMinimumSectionSize(16);
        setSectionsClickable(true);
        setSectionsMovable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedHeight(ScreenGrid::titleHeight);
    }

protected:
    // The fill, the right and bottom separators and the title are all drawn by hand. A section
    // with no configured column gets only the fill and the lines.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, touch::accentColour());
        painter->setPen(touch::accentPressedColour());
        // The darker accent lines on the right and bottom edges separate neighbouring titles and
        // divide the header from the first row.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (const GridColumn* column = m_grid->columnAt(logicalIndex)) {
            const QRect inner = rect.adjusted(4, 2, -5, -3);
            if (column->mark) {
                // The mark column shows a check mark in place of its title text.
                drawTitleCheck(*painter, rect.adjusted(0, 0, -1, -1), touch::captionColour());
            } else {
                painter->setFont(font());
                painter->setPen(touch::captionColour());
                painter->drawText(inner, alignmentOf(*column) | Qt::TextWordWrap, column->title);
            }
        }
        painter->restore();
    }

private:
    const ScreenGrid* m_grid;
};

// Paints each cell from what the screen's logic says: the mark picture 4 px from the left,
// on the cell's own fill, or the cell's text.
class GridCells : public QStyledItemDelegate
{
public:
    // m_callbacks refers to the grid's own Callbacks member, which is already set when the
    // constructor creates this delegate. The delegate is parented to the grid, so it never
    // outlives that member.
    GridCells(const ScreenGrid* grid, const ScreenGrid::Callbacks& callbacks)
        : QStyledItemDelegate(const_cast<ScreenGrid*>(grid)), m_grid(grid), m_callbacks(callbacks)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const GridColumn* column = m_grid->columnAt(index.column());
        if (!column)
            return;
        // With SelectRows and SingleSelection, every cell of the current row carries
        // State_Selected.
        const bool current = option.state & QStyle::State_Selected;
        // Painting must never throw into Qt; a cell that cannot be read stays empty.
        try {
            const bool fresh = m_callbacks.rowIsNew && m_callbacks.rowIsNew(index.row());
            // Fill priority: the current row's tint, then the new-row green, then the palette
            // base. The current row therefore hides the new-row colour.
            painter->fillRect(option.rect, current ? currentRowColour()
                                           : fresh ? newRowColour()
                                                   : option.palette.base());
            if (column->mark && m_callbacks.markPicture) {
                // A picture ends the cell even when it is MarkPicture::None, whose pixmap is null
                // and draws nothing. Only an empty optional falls through to the cell text.
                if (const auto picture = m_callbacks.markPicture(index.row(), column->field)) {
                    const QPixmap pixmap = markPicture(*picture, option.rect.height());
                    if (!pixmap.isNull())
                        painter->drawPixmap(option.rect.left() + layout::markPictureLeft,
                                            option.rect.top(), pixmap);
                    return;
                }
            }
            const QString text =
                m_callbacks.cellText ? m_callbacks.cellText(index.row(), *column) : QString();
            // The text keeps 4 px of padding on each side, unless paintAside narrows its area
            // further.
            QRect area = option.rect.adjusted(4, 0, -4, 0);
            const QString aside =
                m_callbacks.cellAside ? m_callbacks.cellAside(index.row(), *column) : QString();
            if (!aside.isEmpty())
                area =
                    paintAside(*painter, option, aside, option.fontMetrics.horizontalAdvance(text));
            if (text.isEmpty())
                return;
            painter->save();
            painter->setFont(option.font);
            painter->setPen(touch::textColour());
            painter->drawText(area, alignmentOf(*column),
                              option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
            painter->restore();
        } catch (...) {
        }
    }

private:
    // Draws `aside` at the right end of the cell's visible part, as large as fits (never cut:
    // it is money); answers the room left for the cell's own text.
    QRect paintAside(QPainter& painter, const QStyleOptionViewItem& option, const QString& aside,
                     int textWidth) const
    {
        // The right end is clipped to the part the panel shows, because the grid is wider than its
        // panel. Example: a cell spanning 300 to 420 px with a shown width of 400 ends at 399 - 3
        // = 396.
        const int right = std::min(option.rect.right(), m_grid->shownWidth() - 1) - 3;
        const QRect room(option.rect.left() + 4, option.rect.top(), right - option.rect.left() - 4,
                         option.rect.height());
        // The cell's own text keeps its whole width; the amount takes the largest size that
        // fits beside it.
        QFont font = condensedFont(12, true);
        // If nothing fits down to 8 px, the aside is drawn at 8 px anyway and may run over the
        // text.
        for (int size = 12; size >= 8; --size) {
            font = condensedFont(size, true);
            if (QFontMetrics(font).horizontalAdvance(aside) <= room.width() - textWidth - 3)
                break;
        }
        painter.save();
        painter.setFont(font);
        painter.setPen(touch::accentPressedColour());
        painter.drawText(room, Qt::AlignRight | Qt::AlignVCenter, aside);
        painter.restore();
        // The text keeps the room left of the aside, minus a 3 px gap. This room starts 4 px from
        // the cell's left, like the normal text area.
        return room.adjusted(0, 0, -QFontMetrics(font).horizontalAdvance(aside) - 3, 0);
    }

    const ScreenGrid* m_grid;
    const ScreenGrid::Callbacks& m_callbacks;
};

} // namespace

ScreenGrid::ScreenGrid(MemoryTable* table, const QList<GridColumn>& columns, Callbacks callbacks,
                       QWidget* parent)
    : QTableView(parent), m_model(new MemoryTableModel(table, this)), m_columns(columns),
      m_callbacks(std::move(callbacks))
{
    // Each configured column is resolved to its field's index in the table. Without a table, every
    // entry is -1.
    for (const GridColumn& column : m_columns)
        m_logicalOfColumn.append(table ? table->fieldIndex(column.field) : -1);

    QFont cellFont = font();
    cellFont.setPixelSize(13);
    setFont(cellFont);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, touch::windowColour());
    colours.setColor(QPalette::Mid, gridLineColour()); // the grid lines
    setPalette(colours);

    // The header is installed before the model, so it receives the model's sections when setModel
    // runs.
    setHorizontalHeader(new GridTitles(this));
    setModel(m_model);
    setItemDelegate(new GridCells(this, m_callbacks));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is wider than the panel that holds it: the round buttons scroll it, not bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setGridStyle(Qt::SolidLine);
    setFocusPolicy(Qt::StrongFocus);

    arrangeColumns();
    // A model reset rebuilds the header sections with default sizes and visibility, so hiding,
    // widths and order have to be applied again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ScreenGrid::arrangeColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ScreenGrid::rowsInSightChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ScreenGrid::rowsInSightChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ScreenGrid::rowsInSightChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ScreenGrid::rowsInSightChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScreenGrid::rowsInSightChanged);
    // Section clicks are reported by field name. Clicks on unconfigured sections are ignored.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
        const GridColumn* column = columnAt(logicalIndex);
        if (column && m_callbacks.titleClicked)
            m_callbacks.titleClicked(column->field);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_callbacks.doubleClicked)
            m_callbacks.doubleClicked();
    });
}

const GridColumn* ScreenGrid::columnAt(int logicalIndex) const
{
    // The index in m_columns matches the index in m_logicalOfColumn, because the constructor fills
    // both in the same order.
    const qsizetype shown = m_logicalOfColumn.indexOf(logicalIndex);
    return shown < 0 ? nullptr : &m_columns.at(shown);
}

int ScreenGrid::logicalIndexOf(const QString& field) const
{
    // Returns the logical index of the first configured column with this field, or -1 when none is
    // configured or the table lacks the field.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field == field)
            return m_logicalOfColumn.at(i);
    }
    return -1;
}

void ScreenGrid::arrangeColumns()
{
    QHeaderView* titles = horizontalHeader();
    // Every model section without a configured column is hidden. A column whose width is 0 or less
    // gets defaultColumnWidth.
    for (int logical = 0; logical < titles->count(); ++logical) {
        const GridColumn* column = columnAt(logical);
        titles->setSectionHidden(logical, column == nullptr);
        if (column)
            titles->resizeSection(logical, column->width > 0 ? column->width : defaultColumnWidth);
    }
    // Moves each configured section to its position in m_columns. Example: configured logicals 5
    // then 2. Logical 5 is moved to visual 0, then logical 2 to visual 1. Fields missing from the
    // table are skipped.
    for (qsizetype i = 0; i < m_logicalOfColumn.size(); ++i) {
        const int logical = m_logicalOfColumn.at(i);
        if (logical >= 0 && logical < titles->count() && titles->visualIndex(logical) != i)
            titles->moveSection(titles->visualIndex(logical), static_cast<int>(i));
    }
}

void ScreenGrid::showCursor(int row)
{
    // The flag stops currentChanged from reporting this move through rowChosen.
    m_settingCursor = true;
    // Both -1 and any out-of-range row clear the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        int column = currentIndex().column();
        // The current column is kept when it is a configured one. Otherwise the first configured
        // column's index is used, or 0 when no column is configured.
        if (column < 0 || !columnAt(column))
            column = m_logicalOfColumn.value(0, 0);
        const QModelIndex index = m_model->index(row, column);
        // Scrolled only when the cursor moves: a redraw leaves the view where the operator
        // (or a confirm showing its new shares) put it.
        if (index.row() != currentIndex().row() || !selectionModel()->isRowSelected(row)) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            scrollTo(index);
        }
    }
    m_settingCursor = false;
}

QString ScreenGrid::shownText(int row, const QString& field) const
{
    const GridColumn* column = columnAt(logicalIndexOf(field));
    if (!column || !m_callbacks.cellText)
        return QString();
    return m_callbacks.cellText(row, *column);
}

// Unlike shownText, no configured column is needed here: the field goes straight to the callback.
std::optional<MarkPicture> ScreenGrid::shownPicture(int row, const QString& field) const
{
    if (!m_callbacks.markPicture)
        return std::nullopt;
    return m_callbacks.markPicture(row, field);
}

QRect ScreenGrid::cellRect(int row, const QString& field) const
{
    return visualRect(m_model->index(row, logicalIndexOf(field)));
}

int ScreenGrid::shownWidth() const
{
    // The grid is wider than the panel that shows it.
    return parentWidget() ? std::min(viewport()->width(), parentWidget()->width())
                          : viewport()->width();
}

// With no rows the bar's value is meaningless, so 0 is returned.
int ScreenGrid::rowsAbove() const
{
    // The grid scrolls by whole rows: the bar's value is the first row in sight.
    return m_model->rowCount() == 0 ? 0 : std::max(0, verticalScrollBar()->value());
}

int ScreenGrid::rowsBelow() const
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return 0;
    // Only whole rows count. A viewport shorter than one row counts as showing one. Example: 30
    // rows, a 200 px viewport (8 rows) and 5 above give 17 below.
    const int wholeRows = std::max(1, viewport()->height() / rowHeight);
    return std::max(0, rows - rowsAbove() - wholeRows);
}

void ScreenGrid::revealRow(int row)
{
    // Rows outside the model are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Right after a reload the view has not laid out the new rows yet: without it the list
    // could not scroll to them.
    executeDelayedItemsLayout();
    updateGeometries();
    // The row is scrolled to through the first configured column's index, and the current index is
    // not touched.
    scrollTo(m_model->index(row, m_logicalOfColumn.value(0, 0)), QAbstractItemView::PositionAtTop);
}

std::optional<QString> ScreenGrid::shownAside(int row, const QString& field) const
{
    const GridColumn* column = columnAt(logicalIndexOf(field));
    if (!column || !m_callbacks.cellAside)
        return std::nullopt;
    const QString aside = m_callbacks.cellAside(row, *column);
    // An empty aside is reported as none, matching the delegate, which draws nothing for it.
    return aside.isEmpty() ? std::nullopt : std::optional<QString>(aside);
}

bool ScreenGrid::shownAsNew(int row) const
{
    return m_callbacks.rowIsNew && m_callbacks.rowIsNew(row);
}

QRect ScreenGrid::focusFrame() const
{
    if (!hasFocus())
        return QRect();
    const int shownWidth = this->shownWidth();
    const QRect shown(0, 0, shownWidth, viewport()->height());
    const QModelIndex current = currentIndex();
    // With no current row, the frame goes round the whole shown area.
    if (!current.isValid())
        return shown.adjusted(0, 0, -1, -1);
    const QRect row = visualRect(current);
    // The frame is the current row's band across the shown width, clipped to the viewport. The -1
    // leaves room for drawRect, which draws one pixel past the right and bottom edges.
    return QRect(0, row.top(), shownWidth, row.height()).intersected(shown).adjusted(0, 0, -1, -1);
}

void ScreenGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QRect frame = focusFrame();
    if (frame.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(touch::accentColour(), 2));
    painter.setBrush(Qt::NoBrush);
    // Shifting the top-left by 1 keeps the 2 px pen inside the viewport's edges.
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
}

void ScreenGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The focus frame depends on focus, so gaining or losing focus must repaint the viewport.
    viewport()->update();
}

void ScreenGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void ScreenGrid::keyPressEvent(QKeyEvent* event)
{
    // A key the callback uses never reaches QTableView, so the view's own cursor movement does not
    // happen for it.
    if (m_callbacks.keyDown && m_callbacks.keyDown(event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ScreenGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only changes of row made while the cursor is not being set are reported. Moving between
    // columns of the same row is not.
    if (!m_settingCursor && current.isValid() && current.row() != previous.row() &&
        m_callbacks.rowChosen)
        m_callbacks.rowChosen(current.row());
}

} // namespace dc
