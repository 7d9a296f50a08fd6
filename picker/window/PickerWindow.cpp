/*
 * Builds the Qt dialog that draws a TfrmSelecComanda and feeds it events: a keypad, the main
 * comanda label, the buffer label and the list of chosen comandas. Key clicks, list clicks and key
 * presses in the dialog all go through the form's runEvent. The form's changed() signal drives
 * refresh, which copies the buffer, the list and the confirm state back into the widgets.
 * closeRequested ends the dialog as Accepted or Rejected, depending on whether the form kept its
 * table open. installPickerWindow plugs the window and SelecComanda into the host hooks, and
 * uninstallPickerWindow clears them.
 */
#include "picker/window/PickerWindow.h"

#include "picker/SelecComanda.h"
#include "picker/TfrmSelecComanda.h"
#include "picker/window/PickerPictures.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/widgets/ArrowCursorScope.h"
#include "platform/widgets/TouchButton.h"
#include "platform/widgets/TouchColours.h"
#include "screen/DisplayNumbers.h"
#include "screen/SharePreviewHooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace dc {

namespace {

// Left edges of the three key columns, 75 pixels apart, which leaves a 5-pixel gap between
// 70-pixel keys.
constexpr int keyColumns[] = {335, 410, 485};
// Top edges of rows 0 to 4: digits in rows 0 to 3, with the comma and Corrigir in row 3 and the
// other action keys in row 4.
constexpr int keyRows[] = {93, 143, 193, 243, 293};

const QColor keyColour(112, 112, 112);
const QColor keyPressedColour(72, 72, 72);

// Verdana where the till has it; the nearest sans-serif otherwise.
QFont labelFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The key codes the picker's handlers know, as the host numbers them.
int hostKeyCode(int qtKey)
{
    // Any other key answers 0, which handleKey treats as not a command. Keypad Enter counts as
    // Return.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TfrmSelecComanda::KeyReturn;
    case Qt::Key_Backspace:
        return TfrmSelecComanda::KeyBackspace;
    case Qt::Key_Delete:
        return TfrmSelecComanda::KeyDelete;
    case Qt::Key_Escape:
        return TfrmSelecComanda::KeyEscape;
    default:
        return 0;
    }
}

// What an entry's comanda would receive, drawn at the entry's right end: beside the label,
// never in it (the remove action compares the entry's text with the main comanda).
constexpr int amountRole = Qt::UserRole + 1;

class EntryAmounts : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The base delegate draws the entry and its label first; the amount is then painted over
        // the right end.
        QStyledItemDelegate::paint(painter, option, index);
        const QString amount = index.data(amountRole).toString();
        if (amount.isEmpty())
            return;
        painter->save();
        QFont font = option.font;
        font.setPixelSize(15);
        painter->setFont(font);
        // White on a selected entry, whose background the style sheet fills with the accent
        // colour.
        painter->setPen(option.state & QStyle::State_Selected ? QColor(Qt::white)
                                                              : touch::accentPressedColour());
        // Inset 8 pixels on the left and 10 on the right, clear of the entry's border.
        painter->drawText(option.rect.adjusted(8, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                          amount);
        painter->restore();
    }
};

} // namespace

PickerWindow::PickerWindow(TfrmSelecComanda& form, QWidget* parent)
    : FramedDialog(QStringLiteral("Selecionar Comanda"), parent), m_form(form),
      m_lblCmdPrincipal(nullptr), m_lblBuffer(nullptr), m_lstComandas(new QListWidget(this)),
      m_sbtEnter(nullptr)
{
    setObjectName(QStringLiteral("frmSelecComanda"));
    // The dialog cannot be resized; every child below is placed at fixed coordinates.
    setFixedSize(windowWidth, windowHeight);
    // The heading keeps its own height at the top; everything else sits where the layout of
    // the till's screens puts it.
    bodyLayout()->addStretch();

    // The keypad, three columns of 70 x 46 keys.
    for (int digit = 1; digit <= 9; ++digit)
        addKey(QStringLiteral("sbt%1").arg(digit), (digit - 1) % 3, (digit - 1) / 3);
    // 0 sits under 1 in row 3. The keys 1 to 9 go row by row, so 5 lands at column 1, row 1, and 7
    // at column 0, row 2.
    addKey(QStringLiteral("sbt0"), 0, 3);
    for (int digit = 0; digit <= 9; ++digit) {
        // The keys are found again by the object name addKey gave them, so the two names must
        // match.
        auto* key = findChild<TouchButton*>(QStringLiteral("sbt%1").arg(digit));
        key->setText(QString::number(digit));
        key->setAccessibleName(QString::number(digit));
        // The tag carries the character code that sbtDigitClick turns back into the digit.
        key->setTag('0' + digit);
        QFont caption(QStringLiteral("Arial"));
        caption.setStyleHint(QFont::SansSerif);
        caption.setPixelSize(24);
        key->setFont(caption);
        // The tag is read at click time, so the key's current tag is what reaches the form.
        connect(key, &TouchButton::clicked, this, [this, key] {
            m_form.runEvent([this, key] { m_form.sbtDigitClick(key->tag()); });
        });
    }

    TouchButton* sbtVirgula = addKey(QStringLiteral("sbtVirgula"), 1, 3);
    sbtVirgula->setText(QStringLiteral(","));
    sbtVirgula->setAccessibleName(QStringLiteral("Vírgula"));
    sbtVirgula->setFont(findChild<TouchButton*>(QStringLiteral("sbt0"))->font());
    // The comma key stays disabled, and its handler does nothing.
    sbtVirgula->setEnabled(false);
    connect(sbtVirgula, &TouchButton::clicked, this,
            [this] { m_form.runEvent(&TfrmSelecComanda::sbtVirgulaClick); });

    struct Action
    {
        const char* name;
        int column;
        int row;
        PickerPicture picture;
        const char* description;
        void (TfrmSelecComanda::*handler)();
    };
    // One row per action key: its object name, grid cell, picture, accessible name and form
    // handler.
    const Action actions[] = {
        {"sbtCorrigir", 2, 3, PickerPicture::Corrigir, "Corrigir",
         &TfrmSelecComanda::sbtCorrigirClick},
        {"sbtSair", 0, 4, PickerPicture::Sair, "Sair", &TfrmSelecComanda::sbtSairClick},
        {"sbtAdicionar", 1, 4, PickerPicture::Adicionar, "Adicionar",
         &TfrmSelecComanda::sbtAdicionarClick},
        {"sbtEnter", 2, 4, PickerPicture::Enter, "Confirmar", &TfrmSelecComanda::sbtEnterClick},
    };
    for (const Action& action : actions) {
        TouchButton* key = addKey(QLatin1String(action.name), action.column, action.row);
        // Both the enabled and the greyed picture are given, so the key can switch when refresh
        // disables it.
        key->setGlyph(pickerPicture(action.picture, true), pickerPicture(action.picture, false));
        key->setAccessibleName(QLatin1String(action.description));
        // Tab walks the list and these keys; digits need no focus, the keyboard types them.
        key->setFocusPolicy(Qt::TabFocus);
        // Copied so that the lambda keeps the member pointer itself; the actions array ends with
        // the constructor.
        const auto handler = action.handler;
        connect(key, &TouchButton::clicked, this, [this, handler] { m_form.runEvent(handler); });
    }
    findChild<TouchButton*>(QStringLiteral("sbtAdicionar"))
        ->setToolTip(QStringLiteral("Adicionar"));
    // Kept so refresh can enable or disable confirm.
    m_sbtEnter = findChild<TouchButton*>(QStringLiteral("sbtEnter"));

    // The code being keyed in, over the keypad.
    addLabel(QStringLiteral("lblInformeComanda"), QStringLiteral("Informe a Comanda"),
             QRect(335, 38, 220, 18))
        ->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_lblBuffer = addLabel(QStringLiteral("lblBuffer"), QString(), QRect(335, 57, 220, 31));
    m_lblBuffer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblBuffer->setAccessibleName(QStringLiteral("Comanda informada"));
    m_lblBuffer->setFont(labelFont(20, true));
    // The accent-coloured frame sets the typed code apart from the plain labels.
    m_lblBuffer->setStyleSheet(QStringLiteral("QLabel { border: 2px solid %1; border-radius: 4px;"
                                              " padding: 0 8px; background: white; }")
                                   .arg(touch::accentColour().name()));

    // The main comanda and the chosen ones, on the left.
    addLabel(QStringLiteral("lblComandaPrincipal"), QStringLiteral("Comanda principal"),
             QRect(12, 44, 150, 24))
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblCmdPrincipal =
        addLabel(QStringLiteral("lblCmdPrincipal"), QString(), QRect(162, 42, 150, 28));
    m_lblCmdPrincipal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblCmdPrincipal->setAccessibleName(QStringLiteral("Comanda principal"));
    m_lblCmdPrincipal->setFont(labelFont(18, true));
    addLabel(QStringLiteral("lblComandasSelecionadas"), QStringLiteral("Comandas selecionadas"),
             QRect(12, 74, 300, 18))
        ->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_lstComandas->setObjectName(QStringLiteral("lstComandas"));
    m_lstComandas->setAccessibleName(QStringLiteral("Comandas selecionadas"));
    m_lstComandas->setGeometry(12, 94, 300, 243);
    m_lstComandas->setFont(labelFont(18, true));
    m_lstComandas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the list, so it is deleted with it.
    m_lstComandas->setItemDelegate(new EntryAmounts(m_lstComandas));
    m_lstComandas->setStyleSheet(
        QStringLiteral("QListWidget { border: 1px solid #a0a0a0; background: white; outline: 0; }"
                       " QListWidget:focus { border: 3px solid %1; }"
                       " QListWidget::item { padding: 6px 8px; border-bottom: 1px solid #e4e4e4; }"
                       " QListWidget::item:selected { background: %1; color: white; }")
            .arg(touch::accentColour().name()));
    // Only the row number is passed on; lstComandasClick ignores rows out of range.
    connect(m_lstComandas, &QListWidget::clicked, this, [this](const QModelIndex& entry) {
        const int row = entry.row();
        m_form.runEvent([this, row] { m_form.lstComandasClick(row); });
    });

    // A small grey screen code at the bottom right corner.
    QLabel* screenCode = addLabel(QStringLiteral("lblCodigoTela"), QStringLiteral("Vok00111"),
                                  QRect(455, 341, 100, 17));
    screenCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    screenCode->setFont(labelFont(11, false));
    QPalette grey = screenCode->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    screenCode->setPalette(grey);

    // Tab: the list, then the keys that act on it.
    QWidget* previous = m_lstComandas;
    // Tab order runs from the list to Adicionar, Enter, Corrigir and Sair, in that order.
    for (const char* name : {"sbtAdicionar", "sbtEnter", "sbtCorrigir", "sbtSair"}) {
        QWidget* next = findChild<TouchButton*>(QLatin1String(name));
        setTabOrder(previous, next);
        previous = next;
    }
    // Focus starts on the list, so Space can take its current entry off without a click.
    m_lstComandas->setFocus();

    // changed() redraws the widgets and closeRequested ends the dialog; both are emitted by the
    // form.
    connect(&m_form, &TfrmSelecComanda::changed, this, &PickerWindow::refresh);
    connect(&m_form, &TfrmSelecComanda::closeRequested, this, &PickerWindow::closeOnRequest);
    // The first refresh draws whatever InicializaForm left, before any event arrives.
    refresh();
}

PickerWindow::~PickerWindow()
{
    // The filter is removed here too, in case the window is destroyed without a hideEvent.
    qApp->removeEventFilter(this);
}

TouchButton* PickerWindow::addKey(const QString& name, int column, int row)
{
    auto* key = new TouchButton(this);
    key->setObjectName(name);
    // column and row index the keyColumns and keyRows tables.
    key->setGeometry(keyColumns[column], keyRows[row], keyWidth, keyHeight);
    key->setNormalColour(keyColour);
    key->setPressedColour(keyPressedColour);
    // Keys are for fingers; the keyboard types into the picker itself, so no key holds the
    // focus and swallows a Return.
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

QLabel* PickerWindow::addLabel(const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // Plain text, so a comanda label is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(labelFont(13, true));
    return label;
}

void PickerWindow::refresh()
{
    m_lblCmdPrincipal->setText(m_form.lblCmdPrincipal);
    m_lblBuffer->setText(m_form.lblBuffer);
    // The texts shown are compared with the form's list, and the list is rebuilt only when they
    // differ. This keeps the selection and the scroll position when only the buffer changed.
    QStringList shown;
    for (int row = 0; row < m_lstComandas->count(); ++row)
        shown << m_lstComandas->item(row)->text();
    if (shown != m_form.lstComandas) {
        m_lstComandas->clear();
        m_lstComandas->addItems(m_form.lstComandas);
    }
    // The split-bill screen that opened the picker lends what each listed comanda would
    // receive; opened on its own the picker shows no amounts.
    const QList<double> amounts = pickerComandaAmounts(m_lstComandas->count());
    for (int row = 0; row < m_lstComandas->count(); ++row) {
        QListWidgetItem* entry = m_lstComandas->item(row);
        const QString amount = row < amounts.size() ? formatMoney(amounts.at(row)) : QString();
        entry->setData(amountRole, amount);
        entry->setToolTip(amount);
    }
    // Confirm follows the form's state after every change.
    m_sbtEnter->setEnabled(m_form.sbtEnterEnabled());
}

void PickerWindow::closeOnRequest()
{
    // Accepted unless Sair or Escape closed the form's table.
    done(m_form.isAccepted() ? QDialog::Accepted : QDialog::Rejected);
}

void PickerWindow::reject()
{
    // A reject that follows the form's own close request goes straight through. Any other reject,
    // such as the frame's close, acts as Sair, which asks to close and so reaches closeOnRequest.
    if (m_form.isCloseRequested()) {
        FramedDialog::reject();
        return;
    }
    m_form.runEvent(&TfrmSelecComanda::sbtSairClick);
}

void PickerWindow::showEvent(QShowEvent* event)
{
    FramedDialog::showEvent(event);
    // Centred on the screen, not over the split-bill window that opened it.
    if (QScreen* current = screen())
        move(current->availableGeometry().center() - rect().center());
    // An application-wide filter installed only while the dialog is shown, so digits and command
    // keys reach the form whichever child has focus.
    qApp->installEventFilter(this);
}

void PickerWindow::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    FramedDialog::hideEvent(event);
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are looked at; every other event passes on.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Keys for a notice shown over the picker are that notice's own.
    if (receiver == nullptr || receiver->window() != this)
        return false;
    // A true answer from handleKey consumes the key, so the focused widget never sees it.
    return handleKey(receiver, *static_cast<QKeyEvent*>(event));
}

bool PickerWindow::handleKey(QWidget* receiver, const QKeyEvent& event)
{
    // Keypad and Shift are ignored, so numpad digits and Enter still count. Any Ctrl, Alt or Meta
    // lets the key pass on untouched.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier)
        return false;
    // Command keys are mapped and consumed: for example, Escape becomes 27 and FormKeyDown calls
    // sbtSairClick.
    if (const int code = hostKeyCode(event.key())) {
        m_form.runEvent([this, code] { m_form.FormKeyDown(code); });
        return true;
    }
    const QString text = event.text();
    // Digits are taken from the key's text, one character between '0' and '9'.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        const QChar digit = text.at(0);
        m_form.runEvent([this, digit] { m_form.FormKeyPress(digit); });
        return true;
    }
    // Space on the list touches its current entry, so a comanda can be taken off without a
    // finger; arrows and the rest go on to the list.
    if (event.key() == Qt::Key_Space && receiver == m_lstComandas &&
        m_lstComandas->currentRow() >= 0) {
        const int row = m_lstComandas->currentRow();
        m_form.runEvent([this, row] { m_form.lstComandasClick(row); });
        return true;
    }
    // Arrows and every other key go on to the widget that has focus.
    return false;
}

void showPickerWindow(TfrmSelecComanda& form)
{
    // Without a widget application nothing is shown, and SelecComanda answers what InicializaForm
    // loaded.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // A form that has already asked to close is not shown.
    if (form.isCloseRequested())
        return;
    // The arrow cursor is kept for the whole modal run.
    const ArrowCursorScope arrow;
    // The dialog lives on the stack, parented to the active window, and exec blocks until
    // closeOnRequest or a reject ends it.
    PickerWindow window(form, QApplication::activeWindow());
    window.exec();
}

void installPickerWindow()
{
    showPickerModal.install(showPickerWindow);
    // The comanda picker hook answers by running a full SelecComanda.
    comandaPickerHook.install([](const QString& label) { return SelecComanda(label); });
}

void uninstallPickerWindow()
{
    // Both hooks are cleared, in the reverse order of installation.
    comandaPickerHook.install({});
    showPickerModal.install({});
}

} // namespace dc
