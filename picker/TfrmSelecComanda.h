#pragma once

#include "platform/hostlib/Messages.h"
#include "shared/DividirContaExport.h"
#include "shared/MemoryTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace dc {

// The comanda picker's state and event handlers, with no widget: the dialog in window/ draws
// this state and forwards its events here. The operator keys in comanda labels, each is
// checked against the database and listed; the main comanda cannot be taken off the list.
// It tells its window about changes as the split-bill screen does: changed() and
// closeRequested().
class TfrmSelecComanda : public QObject
{
    Q_OBJECT

public:
    DIVIDIRCONTA_EXPORT explicit TfrmSelecComanda(QObject* parent = nullptr);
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
    bool isCloseRequested() const { return m_closeRequested; }
    // How the dialog ends: kept when the operator confirmed, given up when sbtSair (or
    // Escape) closed the table, so SelecComanda answers null.
    bool isAccepted() const { return cdsComandas.isActive(); }

    DIVIDIRCONTA_EXPORT void InicializaForm();

    // Events.
    DIVIDIRCONTA_EXPORT void FormKeyPress(QChar key);
    DIVIDIRCONTA_EXPORT void FormKeyDown(int key); // 13 Return, 8 Backspace, 46 Delete, 27 Escape
    DIVIDIRCONTA_EXPORT void
    sbtDigitClick(int tag); // sbt0 to sbt9: the character code of the digit
    void sbtVirgulaClick() {}
    DIVIDIRCONTA_EXPORT void sbtCorrigirClick();
    DIVIDIRCONTA_EXPORT void sbtAdicionarClick();
    DIVIDIRCONTA_EXPORT void sbtEnterClick();
    DIVIDIRCONTA_EXPORT void sbtSairClick();
    DIVIDIRCONTA_EXPORT void lstComandasClick(int entry);

    // Runs one event handler by the rule both screens share (dispatchEvent): an error it
    // raises is shown as a notice and the dialog stays. Emits changed() after every event.
    // Returns true when the handler ran to its end.
    bool runEvent(const std::function<void()>& handler);
    bool runEvent(void (TfrmSelecComanda::*handler)())
    {
        return runEvent([this, handler] { (this->*handler)(); });
    }

    static constexpr int KeyReturn = 13;
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyDelete = 46;
    static constexpr int KeyEscape = 27;
    static constexpr int BufferWidth = 10;

Q_SIGNALS:
    // Something the dialog draws changed: the buffer, the list, the confirm button.
    void changed();
    void closeRequested();

private:
    void addAction();
    void addCheckedComanda();
    void rebuildList();
    void updateEnter();
    void close();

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
