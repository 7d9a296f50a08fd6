#pragma once

#include "screen/GridCells.h"

#include <QList>
#include <QTableView>

#include <functional>
#include <optional>

namespace dc {

class MemoryTable;
class MemoryTableModel;

// One of the split-bill window's grids: a read-only QTableView over a MemoryTable that shows
// the given columns, in their order and widths, under an accent title row. It paints what the
// screen's logic says (cell text, mark picture) and hands every operator action to the
// window's callbacks; it never changes the table itself.
class ScreenGrid : public QTableView
{
    Q_OBJECT

public:
    // The width of a column that names none.
    static constexpr int defaultColumnWidth = 64;
    static constexpr int rowHeight = 24;
    static constexpr int titleHeight = 36;

    struct Callbacks
    {
        std::function<QString(int row, const GridColumn& column)> cellText;
        std::function<std::optional<MarkPicture>(int row, const QString& field)> markPicture;
        // A key pressed in the grid; true when it was used, else the grid moves as usual.
        std::function<bool(int key)> keyDown;
        std::function<void()> doubleClicked;
        std::function<void(const QString& field)> titleClicked;
        // The operator moved the grid's current row (mouse or keys).
        std::function<void(int row)> rowChosen;
        // Optional: a row drawn in the new-rows colour (what a confirm or undo just brought).
        std::function<bool(int row)> rowIsNew;
        // Optional: a short text drawn at the right end of the cell's visible part, in the
        // accent (what a position would receive).
        std::function<QString(int row, const GridColumn& column)> cellAside;
    };

    ScreenGrid(MemoryTable* table, const QList<GridColumn>& columns, Callbacks callbacks,
               QWidget* parent = nullptr);

    const QList<GridColumn>& columns() const { return m_columns; }
    // The column shown at `logicalIndex` of the model, or nullptr for a hidden field.
    const GridColumn* columnAt(int logicalIndex) const;
    int logicalIndexOf(const QString& field) const;

    // Makes `row` the grid's current row (the table's cursor), or none for -1, without
    // reporting it back through rowChosen.
    void showCursor(int row);

    // What the grid paints in a cell: the text, and the picture of the mark column.
    QString shownText(int row, const QString& field) const;
    std::optional<MarkPicture> shownPicture(int row, const QString& field) const;
    // The cell's rectangle in the viewport.
    QRect cellRect(int row, const QString& field) const;
    // Where the focus frame is drawn in the viewport; empty while the grid has no focus.
    QRect focusFrame() const;
    // The part of the viewport the panel holding the grid shows.
    int shownWidth() const;
    // Rows out of sight above the first shown row, and below the last wholly shown one.
    int rowsAbove() const;
    int rowsBelow() const;
    // Scrolls `row` to the top of the view (as far as the list allows), the cursor unmoved.
    void revealRow(int row);
    std::optional<QString> shownAside(int row, const QString& field) const;
    bool shownAsNew(int row) const;

Q_SIGNALS:
    // The rows in sight changed (scrolled, reloaded): rowsAbove/rowsBelow may differ.
    void rowsInSightChanged();

public:
protected:
    void keyPressEvent(QKeyEvent* event) override;
    // With the keyboard in the grid its current row (or, empty, the grid) is framed in the
    // accent: the tint alone does not tell which list Space and the arrows act on.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void arrangeColumns();

    MemoryTableModel* m_model;
    QList<GridColumn> m_columns;
    QList<int> m_logicalOfColumn; // per shown column, its field's index in the table
    Callbacks m_callbacks;
    bool m_settingCursor = false;
};

} // namespace dc
