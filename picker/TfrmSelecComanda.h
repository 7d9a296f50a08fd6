#pragma once

#include "platform/hostlib/Messages.h"
#include "shared/MemoryTable.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace dc {

// The comanda picker's state and event handlers, with no widget: the dialog in window/ draws
// this state and forwards its events here. The operator keys in comanda labels, each is
// checked against the database and listed; the main comanda cannot be taken off the list.
class TfrmSelecComanda
{
public:
    TfrmSelecComanda();
    TfrmSelecComanda(const TfrmSelecComanda&) = delete;
    TfrmSelecComanda& operator=(const TfrmSelecComanda&) = delete;

    QString lblCmdPrincipal; // the main comanda's label, as passed in
    QString lblBuffer;       // the code being keyed in: digits only, at most 10
    MemoryTable cdsComandas;
    MemoryTable cdsValComanda;
    QStringList lstComandas; // one entry per row of cdsComandas, in table order
    TMessages msgPadrao;

    bool sbtEnterEnabled() const { return m_sbtEnterEnabled; }
    const QString& branchCode() const { return m_CDFILIAL; }
    const QString& storeCode() const { return m_CDLOJA; }
    // True once an event asked the dialog to close.
    bool closeRequested() const { return m_closeRequested; }

    // Called after every change of what the dialog shows, and when it should close.
    std::function<void()> onChanged;
    std::function<void()> onCloseRequested;

    void InicializaForm();

    // Events.
    void FormKeyPress(QChar key);
    void FormKeyDown(int key);   // 13 Return, 8 Backspace, 46 Delete, 27 Escape
    void sbtDigitClick(int tag); // sbt0 to sbt9: the character code of the digit
    void sbtVirgulaClick() {}
    void sbtCorrigirClick();
    void sbtAdicionarClick();
    void sbtEnterClick();
    void sbtSairClick();
    void lstComandasClick(int entry);

    // Runs one event handler; an error it raises is shown as a notice and the dialog stays.
    void dispatch(const std::function<void()>& handler);

    static constexpr int KeyReturn = 13;
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyDelete = 46;
    static constexpr int KeyEscape = 27;
    static constexpr int BufferWidth = 10;

private:
    void addAction();
    void addCheckedComanda();
    void rebuildList();
    void updateEnter();
    void close();
    void changed();

    // Empty, not null: with no parameters the lookup runs with empty codes.
    QString m_CDFILIAL = QLatin1String("");
    QString m_CDLOJA = QLatin1String("");
    bool m_sbtEnterEnabled = false;
    bool m_closeRequested = false;
};

// Shows a notice the way the picker shows every message (and the entry functions their
// exceptions): the notice row with the code "002".
void pickerNotice(const QString& text);

} // namespace dc
