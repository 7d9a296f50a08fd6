#pragma once

#include "host/TillSession.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QTableWidget;

namespace dc {

class TouchButton;

// The demo point of sale: the open comandas with their totals on the left, the chosen
// comanda's items on the right, and two buttons that hand the comanda to the package's
// DividirConta, in split mode "2" (positions) or "1" (comandas). After each call the
// comanda is read again, so the shares show at once.
class DemoHostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DemoHostWindow(TillSession& till, QWidget* parent = nullptr);

    // Reads the comandas again and keeps the current one chosen when it is still there.
    void refresh();

private:
    void showComanda(int row);
    void divide(const QString& mode);
    void setStatus(const QString& text, bool problem);

    TillSession& m_till;
    QList<ComandaSummary> m_comandas;
    QListWidget* m_list;
    QLabel* m_title;
    QTableWidget* m_items;
    QLabel* m_total;
    QLabel* m_status;
    TouchButton* m_byPositions;
    TouchButton* m_byComandas;
};

} // namespace dc
