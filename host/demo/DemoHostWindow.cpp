/*
 * Builds the demo till's window and keeps it in step with a TillSession. refresh reads the
 * comandas, keeps only the open ones in m_comandas in the same order as the list rows, and chooses
 * the earlier comanda again by its keys. showComanda takes a row index into that list and fills
 * the items table and total from the items packet. divide hands the current comanda to
 * TillSession::divide and then calls refresh, so the shares show, and puts the outcome in the
 * status line. Every row index used here is valid only while the list rows and m_comandas stay
 * aligned one to one.
 */
#include "host/demo/DemoHostWindow.h"

#include "platform/errors/ModuleError.h"
#include "platform/widgets/TouchButton.h"
#include "platform/widgets/TouchColours.h"
#include "shared/DataPacket.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dc {

namespace {

constexpr int listWidth = 300;

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}

// Numbers as a Brazilian operator reads them: 1.234,50.
QString money(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
}
QString quantity(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 3);
}

// The total shown on a list row: "erro" when the lookup answered an error text in place of a
// packet, otherwise "R$ " and the lines' sum, so a sum of 87.5 reads "R$ 87,50".
QString itemsTotalText(const QVariant& items)
{
    if (!DataPacket::isPacket(items))
        return QStringLiteral("erro");
    return QStringLiteral("R$ ") + money(linesTotal(itemLines(items)));
}

} // namespace

// Every widget is made with this window as parent, so Qt frees them with it; the TillSession is
// held by reference and must outlive the window.
DemoHostWindow::DemoHostWindow(TillSession& till, QWidget* parent)
    : QWidget(parent), m_till(till), m_list(new QListWidget(this)), m_title(new QLabel(this)),
      m_items(new QTableWidget(this)), m_total(new QLabel(this)), m_status(new QLabel(this)),
      m_byPositions(new TouchButton(QStringLiteral("Dividir entre &posições"), this)),
      m_byComandas(new TouchButton(QStringLiteral("Dividir em &comandas"), this))
{
    setWindowTitle(QStringLiteral("Demonstração PDV"));
    setObjectName(QStringLiteral("demoHost"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, touch::windowColour());
    colours.setColor(QPalette::WindowText, touch::textColour());
    setPalette(colours);
    setAutoFillBackground(true);

    // The heading bar in the accent colour, as on the module's windows.
    auto* heading = new QLabel(QStringLiteral("Demonstração PDV"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(20);
    heading->setFont(headingFont);
    heading->setAutoFillBackground(true);
    QPalette headingColours = heading->palette();
    headingColours.setColor(QPalette::Window, touch::accentColour());
    headingColours.setColor(QPalette::WindowText, touch::captionColour());
    heading->setPalette(headingColours);
    heading->setMinimumHeight(48);

    // Big rows a finger can hit.
    m_list->setObjectName(QStringLiteral("comandas"));
    m_list->setFixedWidth(listWidth);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont listFont = m_list->font();
    listFont.setPixelSize(15);
    m_list->setFont(listFont);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 10px 6px; }"
                                         "QListWidget::item:selected { background: rgb(204,91,44);"
                                         " color: white; }"));

    m_items->setObjectName(QStringLiteral("itens"));
    const QStringList columns{QStringLiteral("Item"),  QStringLiteral("Pos."),
                              QStringLiteral("Cód."),  QStringLiteral("Produto"),
                              QStringLiteral("Qtd."),  QStringLiteral("Preço"),
                              QStringLiteral("Desc."), QStringLiteral("Acr."),
                              QStringLiteral("Total"), QStringLiteral("")};
    // Ten columns; showComanda builds each row's cells in this same order, so a column added here
    // needs its cell there too.
    m_items->setColumnCount(int(columns.size()));
    m_items->setHorizontalHeaderLabels(columns);
    m_items->verticalHeader()->hide();
    m_items->verticalHeader()->setDefaultSectionSize(32);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setFocusPolicy(Qt::NoFocus);
    m_items->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only column 3, the product name, stretches to take the spare width; the other columns fit
    // their contents.
    m_items->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_items->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(204,91,44); color: white;"
                       " font-weight: bold; border: none; padding: 4px; }"));

    m_title->setObjectName(QStringLiteral("comanda"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    m_title->setFont(titleFont);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setFont(titleFont);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);

    auto* refreshButton = new TouchButton(QStringLiteral("&Atualizar"), this);
    refreshButton->setObjectName(QStringLiteral("atualizar"));
    m_byPositions->setObjectName(QStringLiteral("dividirPosicoes"));
    m_byComandas->setObjectName(QStringLiteral("dividirComandas"));
    for (TouchButton* button : {refreshButton, m_byPositions, m_byComandas})
        button->setMinimumHeight(TouchButton::minimumTouchHeight + 8);

    auto* left = new QVBoxLayout;
    left->addWidget(sectionLabel(QStringLiteral("Comandas abertas"), this));
    left->addWidget(m_list, 1);
    left->addWidget(refreshButton);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_byPositions);
    buttons->addWidget(m_byComandas);

    auto* right = new QVBoxLayout;
    right->addWidget(m_title);
    right->addWidget(m_items, 1);
    right->addWidget(m_total);
    right->addLayout(buttons);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(16);
    body->addLayout(left);
    body->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addLayout(body, 1);
    m_status->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_status);

    // The list's row index goes straight to showComanda, which reads m_comandas at that index.
    connect(m_list, &QListWidget::currentRowChanged, this, &DemoHostWindow::showComanda);
    connect(refreshButton, &TouchButton::clicked, this, &DemoHostWindow::refresh);
    // The split mode strings TillSession::divide takes: "2" splits by positions, "1" by comandas.
    connect(m_byPositions, &TouchButton::clicked, this, [this] { divide(QStringLiteral("2")); });
    connect(m_byComandas, &TouchButton::clicked, this, [this] { divide(QStringLiteral("1")); });

    resize(1000, 620);
    // Nothing is read here; the list stays empty until refresh runs.
    m_list->setFocus();
}

void DemoHostWindow::refresh()
{
    // The chosen comanda is remembered by filial, sale and number joined together, because its row
    // index can shift when other comandas close.
    const int kept = m_list->currentRow();
    const QString keptKey =
        kept >= 0 && kept < m_comandas.size()
            ? m_comandas[kept].filial + m_comandas[kept].sale + m_comandas[kept].number
            : QString();
    // Signals stay blocked while rows are cleared, added and chosen, so showComanda never sees a
    // row whose comanda is not yet in m_comandas; it runs once at the end instead.
    m_list->blockSignals(true);
    m_list->clear();
    m_comandas.clear();
    try {
        // Closed comandas are left out of both the list and m_comandas, which keeps their indexes
        // equal. If comandas() throws part way, the rows already added stay and the error goes to
        // the status line.
        for (const ComandaSummary& comanda : m_till.comandas()) {
            if (!comanda.isOpen())
                continue;
            m_comandas << comanda;
            m_list->addItem(QStringLiteral("Comanda %1   %2\nvenda %3 · loja %4")
                                .arg(comanda.label, itemsTotalText(m_till.items(comanda)),
                                     comanda.sale, comanda.store));
        }
        setStatus(QString(), false);
    } catch (const ModuleError& error) {
        setStatus(error.text(), true);
    }
    // The first row by default, or -1 when nothing is open; a comanda matching the kept key
    // overrides it. If the kept comanda is now third, row is 2; if it has closed, row stays 0.
    int row = m_comandas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_comandas.size(); ++i) {
        if (m_comandas[i].filial + m_comandas[i].sale + m_comandas[i].number == keptKey)
            row = i;
    }
    m_list->setCurrentRow(row);
    m_list->blockSignals(false);
    showComanda(row);
}

void DemoHostWindow::showComanda(int row)
{
    // The table is emptied first, and both split buttons work only while some comanda is chosen.
    m_items->setRowCount(0);
    m_byPositions->setEnabled(row >= 0);
    m_byComandas->setEnabled(row >= 0);
    if (row < 0 || row >= m_comandas.size()) {
        m_title->setText(QStringLiteral("Nenhuma comanda aberta"));
        m_total->clear();
        return;
    }
    const ComandaSummary& comanda = m_comandas[row];
    m_title->setText(QStringLiteral("Comanda %1  (filial %2, venda %3, nº %4)")
                         .arg(comanda.label, comanda.filial, comanda.sale, comanda.number));
    // A thrown ModuleError is turned into its text, so it takes the same path as an error text the
    // lookup answers in place of a packet.
    QVariant items;
    try {
        items = m_till.items(comanda);
    } catch (const ModuleError& error) {
        items = error.text();
    }
    // On either kind of failure the table stays empty, the total is cleared and the text shows as
    // a problem.
    if (!DataPacket::isPacket(items)) {
        m_total->clear();
        setStatus(items.toString(), true);
        return;
    }
    const QList<ItemLine> lines = itemLines(items);
    m_items->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const ItemLine& line = lines[r];
        QString marks;
        // A split line is marked first and a promotion is appended after a comma, giving for
        // instance "dividido, promoção 7".
        if (line.split)
            marks = QStringLiteral("dividido");
        if (!line.promotion.isEmpty())
            marks += (marks.isEmpty() ? QString() : QStringLiteral(", ")) +
                     QStringLiteral("promoção %1").arg(line.promotion);
        const QStringList cells{line.number,
                                line.position,
                                line.code,
                                line.name,
                                quantity(line.quantity),
                                money(line.price),
                                money(line.discount),
                                money(line.surcharge),
                                money(line.total),
                                marks};
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            // Columns 4 to 8, quantity through total, hold numbers and are right-aligned.
            if (c >= 4 && c <= 8)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (line.split)
                cell->setForeground(touch::accentPressedColour());
            m_items->setItem(r, c, cell);
        }
    }
    // The footer total is the sum of the same lines shown in the table, not a stored figure.
    m_total->setText(QStringLiteral("Total da comanda: R$ %1").arg(money(linesTotal(lines))));
}

void DemoHostWindow::divide(const QString& mode)
{
    // Works from the list's current row; nothing happens when no comanda is chosen.
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_comandas.size())
        return;
    // A copy, not a reference: the refresh below clears m_comandas, and the label is still needed
    // for the status text afterwards.
    const ComandaSummary comanda = m_comandas[row];
    QString problem;
    std::optional<bool> answer;
    try {
        answer = m_till.divide(comanda, mode, &problem);
    } catch (const ModuleError& error) {
        problem = error.text();
    }
    // The comanda is read again whatever the outcome, so the list and table show the items after
    // the call. The status that refresh sets is then replaced below.
    refresh();
    // No answer shows the problem text. An answer of false is also marked as a problem.
    if (!answer)
        setStatus(problem, true);
    else
        setStatus(QStringLiteral("DividirConta (comanda %1, modo %2) respondeu %3.")
                      .arg(comanda.label, mode,
                           *answer ? QStringLiteral("verdadeiro") : QStringLiteral("falso")),
                  !*answer);
}

void DemoHostWindow::setStatus(const QString& text, bool problem)
{
    QPalette colours = m_status->palette();
    // Problems get a fixed colour of their own; any other text gets the theme's text colour.
    colours.setColor(QPalette::WindowText, problem ? QColor(176, 0, 32) : touch::textColour());
    m_status->setPalette(colours);
    m_status->setText(text);
}

} // namespace dc
