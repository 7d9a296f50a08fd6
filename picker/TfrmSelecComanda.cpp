/*
 * Keeps the picker's state and handles its events without any widget. InicializaForm reads the
 * branch and store codes, reopens the comanda table and puts the main comanda through the same add
 * path as a typed one. Digits fill lblBuffer up to BufferWidth. Return or Adicionar adjusts the
 * buffer with Ajusta, refuses duplicates, looks the comanda up through getValComanda and inserts
 * the found row into cdsComandas. rebuildList then mirrors the table into lstComandas, and
 * updateEnter enables confirm once two rows exist. Each handled event emits changed() so the
 * window can redraw.
 */
#include "picker/TfrmSelecComanda.h"

#include "picker/PickerParameters.h"
#include "platform/errors/ModuleError.h"
#include "platform/hostlib/MessageService.h"
#include "platform/hostlib/Numbers.h"
#include "screen/EventDispatch.h"
#include "service/Lookups.h"
#include "shared/RowLayouts.h"

namespace dc {

namespace {

// Comandas are matched by this field, both for duplicates and for removal from the list.
const QString ComandaField = QStringLiteral("DSCOMANDA");
// The fields copied, as strings, from the lookup's first row into the new comanda row.
const QStringList CopiedFields = {QStringLiteral("CDFILIAL"), QStringLiteral("NRVENDAREST"),
                                  QStringLiteral("NRCOMANDA"), ComandaField};

} // namespace

void pickerNotice(const QString& text)
{
    Mensagem(text, QString(), QStringLiteral("N"), QStringLiteral("N"), TTipoMsg::Informacao,
             QString(), QStringLiteral("002"), 0);
}

TfrmSelecComanda::TfrmSelecComanda(QObject* parent)
    : QObject(parent), cdsComandas(QStringLiteral("cdsComandas")),
      cdsValComanda(QStringLiteral("cdsValComanda"))
{
    // Each entry is a key and a text joined by a bar; the handlers below ask msgPadrao.Msg for
    // them by key.
    msgPadrao.Messages = {
        QStringLiteral("COMANDA_N_CAD|Comanda não cadastrada."),
        QStringLiteral("COMANDA_JA_ADD|Operação bloqueada. Comanda já selecionada."),
        QStringLiteral("COMANDA_PRI|Operação bloqueada. Comanda principal não pode ser excluída."),
    };
    // The layout is set once here, so each open in InicializaForm gets the same columns.
    cdsComandas.setFields(comandaRowFields());
}

void TfrmSelecComanda::InicializaForm()
{
    const MemoryTable* parameters = splitScreenParameters();
    // A missing, closed or empty parameter table leaves both codes empty, and the lookup then runs
    // with them.
    if (parameters != nullptr && parameters->isActive() && !parameters->isEmpty()) {
        m_CDFILIAL = parameters->asString(QStringLiteral("CDFILIAL"));
        m_CDLOJA = parameters->asString(QStringLiteral("CDLOJA"));
    }
    // Close then open, so the table is active before the main comanda is added; isAccepted reads
    // that active state.
    cdsComandas.close();
    cdsComandas.open();
    // The main comanda is keyed in as if typed, so it becomes the first row, or a notice shows
    // when the lookup does not find it.
    lblBuffer = lblCmdPrincipal;
    addAction();
}

void TfrmSelecComanda::FormKeyPress(QChar key)
{
    // Only digits are taken; anything else, a comma included, changes nothing and emits no
    // changed().
    if (key < QLatin1Char('0') || key > QLatin1Char('9'))
        return;
    // With 10 characters already in the buffer, an eleventh digit is dropped silently.
    if (lblBuffer.size() >= BufferWidth)
        return;
    lblBuffer += key;
    Q_EMIT changed();
}

void TfrmSelecComanda::FormKeyDown(int key)
{
    switch (key) {
    case KeyReturn:
        // Return confirms only when confirm is enabled and nothing is typed; with "123" in the
        // buffer it adds 123 instead.
        if (m_sbtEnterEnabled && lblBuffer.isEmpty())
            sbtEnterClick();
        else
            addAction();
        break;
    case KeyBackspace:
        sbtCorrigirClick();
        break;
    case KeyDelete:
        lblBuffer.clear();
        Q_EMIT changed();
        break;
    case KeyEscape:
        sbtSairClick();
        break;
    default:
        break;
    }
}

void TfrmSelecComanda::sbtDigitClick(int tag)
{
    // The tag is a character code: for example, tag 55 gives '7', which then passes the same
    // checks as a typed digit.
    FormKeyPress(QChar(tag));
}

void TfrmSelecComanda::sbtCorrigirClick()
{
    if (lblBuffer.isEmpty())
        return;
    // Drops the last character: "1234" becomes "123".
    lblBuffer.chop(1);
    Q_EMIT changed();
}

void TfrmSelecComanda::sbtAdicionarClick()
{
    addAction();
}

void TfrmSelecComanda::sbtEnterClick()
{
    close();
}

void TfrmSelecComanda::sbtSairClick()
{
    // Closing the table first makes isAccepted false by the time the window reacts to
    // closeRequested.
    cdsComandas.close();
    close();
}

void TfrmSelecComanda::lstComandasClick(int entry)
{
    if (entry < 0 || entry >= lstComandas.size())
        return; // a touch beside the entries
    lblBuffer = lstComandas.at(entry);
    // The main comanda stays on the list: the buffer is emptied again and a notice is shown.
    if (lblBuffer == lblCmdPrincipal) {
        pickerNotice(msgPadrao.Msg(QStringLiteral("COMANDA_PRI")));
        lblBuffer.clear();
        Q_EMIT changed();
        return;
    }
    // Only a row found in the table is removed. The list is then rebuilt and confirm recomputed,
    // so going from 2 rows to 1 disables it.
    if (cdsComandas.locate(ComandaField, lblBuffer, Qt::CaseInsensitive)) {
        cdsComandas.remove();
        rebuildList();
        lblBuffer.clear();
        updateEnter();
    }
    Q_EMIT changed();
}

bool TfrmSelecComanda::runEvent(const std::function<void()>& handler)
{
    // dispatchEvent receives the handler, a step that cancels pending edits in both tables, and a
    // step that shows an error text as a notice.
    const bool completed = dispatchEvent(
        handler,
        [this] {
            cdsComandas.cancel();
            cdsValComanda.cancel();
        },
        [](const QString& text) { pickerNotice(text); });
    // Emitted whatever the outcome, so the window redraws after failures too.
    Q_EMIT changed();
    return completed;
}

void TfrmSelecComanda::addAction()
{
    // An empty buffer adds nothing and emits no changed().
    if (lblBuffer.isEmpty())
        return;
    try {
        addCheckedComanda();
        lblBuffer.clear();
        updateEnter();
    } catch (const std::exception& error) {
        // The buffer keeps what was typed and the confirm button its state.
        pickerNotice(errorTextOf(error));
    }
    Q_EMIT changed();
}

void TfrmSelecComanda::addCheckedComanda()
{
    // The adjusted code is what the label shows and what the duplicate check and the lookup both
    // use.
    lblBuffer = Ajusta(lblBuffer, BufferWidth);
    const QString code = lblBuffer;
    Q_EMIT changed();
    // The duplicate check ignores case.
    if (cdsComandas.locate(ComandaField, code, Qt::CaseInsensitive)) {
        // The row found stays the current one: the next insert goes ahead of it.
        pickerNotice(msgPadrao.Msg(QStringLiteral("COMANDA_JA_ADD")));
        return;
    }
    // The lookup runs through MensagemMetodo, keyed by branch, store and code joined with dashes.
    const QVariant answer = MensagemMetodo(
        getValComanda(m_CDFILIAL, m_CDLOJA, code), true, 0, QStringLiteral("getValComanda"),
        QStringLiteral("Cli_Vok00111"),
        m_CDFILIAL + QLatin1Char('-') + m_CDLOJA + QLatin1Char('-') + code, QString());
    if (answer.isNull())
        cdsValComanda.close(); // an error answer loads nothing
    else
        cdsValComanda.loadFromVariant(answer);
    // A closed table or no rows both mean the comanda is not registered; the buffer keeps the
    // code.
    if (!cdsValComanda.isActive() || cdsValComanda.isEmpty()) {
        pickerNotice(msgPadrao.Msg(QStringLiteral("COMANDA_N_CAD")));
        return;
    }
    // Only the first answered row is copied.
    cdsValComanda.first();
    cdsComandas.insert();
    for (const QString& field : CopiedFields)
        cdsComandas.setValue(field, cdsValComanda.asString(field));
    cdsComandas.post();
    rebuildList();
}

void TfrmSelecComanda::rebuildList()
{
    lstComandas.clear();
    // Walks every row from the first, so afterwards the cursor sits past the last row.
    for (cdsComandas.first(); !cdsComandas.eof(); cdsComandas.next())
        lstComandas << cdsComandas.asString(ComandaField);
}

void TfrmSelecComanda::updateEnter()
{
    // Two rows means the main comanda plus at least one more; a closed table always disables
    // confirm.
    m_sbtEnterEnabled = cdsComandas.isActive() && cdsComandas.recordCount() >= 2;
}

void TfrmSelecComanda::close()
{
    // The flag is set before the signal, so the window's reject and showPickerWindow see the
    // picker as finishing.
    m_closeRequested = true;
    Q_EMIT closeRequested();
}

} // namespace dc
