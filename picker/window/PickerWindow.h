#pragma once

#include "platform/widgets/FramedDialog.h"

class QLabel;
class QListWidget;
class QKeyEvent;

namespace dc {

class TfrmSelecComanda;
class TouchButton;

// The comanda picker's window: a keypad on the right, the chosen comandas on the left. It
// draws the state of its TfrmSelecComanda and forwards every event to it through runEvent();
// it decides nothing itself. While it is shown, keys reach the picker's handlers before the
// focused control, so typed digits always go to the code being keyed in.
class PickerWindow : public FramedDialog
{
    Q_OBJECT

public:
    static constexpr int windowWidth = 572;
    static constexpr int windowHeight = 362;
    static constexpr int keyWidth = 70;
    static constexpr int keyHeight = 46;

    explicit PickerWindow(TfrmSelecComanda& form, QWidget* parent = nullptr);
    ~PickerWindow() override;

    // Redraws what the logic holds.
    void refresh();

public Q_SLOTS:
    // Closing from outside (the window manager, QDialog's Escape) leaves as sbtSair does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TouchButton* addKey(const QString& name, int column, int row);
    QLabel* addLabel(const QString& name, const QString& text, const QRect& geometry);
    bool handleKey(QWidget* receiver, const QKeyEvent& event);
    void closeOnRequest();

    TfrmSelecComanda& m_form;
    QLabel* m_lblCmdPrincipal;
    QLabel* m_lblBuffer;
    QListWidget* m_lstComandas;
    TouchButton* m_sbtEnter;
};

// Shows the picker of `form` as a PickerWindow, modally, until the logic asks it to close.
// Without a QApplication there is nothing to show and it returns at once.
void showPickerWindow(TfrmSelecComanda& form);

// For the package to call when it loads: SelecComanda shows the real window, and the
// split-bill screen's comanda button opens SelecComanda.
void installPickerWindow();
// For its shut-down: the hooks go back to their fallbacks.
void uninstallPickerWindow();

} // namespace dc
