#include "screen/DividirContaEntry.h"

#include "platform/errors/ModuleError.h"
#include "platform/hostlib/MessageService.h"
#include "screen/ScreenHooks.h"
#include "screen/TfrmDividirConta.h"

namespace dc {

namespace {

void showEntryError(const QString& text)
{
    try {
        Mensagem(text, QString(), QStringLiteral("N"), QStringLiteral("N"), TTipoMsg::Informacao,
                 QString(), QStringLiteral("002"), 0);
    } catch (...) {
        // Nothing is left to tell; the call still answers false.
    }
}

void restoreCursor()
{
    try {
        screenCursorHook(ScreenCursor::Default);
    } catch (...) {
    }
}

// Destroys the screen of this call; never a screen that belongs to another call.
void destroyScreen(TfrmDividirConta* screen)
{
    if (frmDividirConta == screen)
        frmDividirConta = nullptr;
    delete screen;
    boCriado = false;
}

} // namespace

bool DividirConta(const QVariant& items, const QVariant& arguments)
{
    // A call made while a screen is open (from inside its modal showing) must neither show
    // nor destroy that screen: it is refused, and the open screen carries on.
    if (boCriado || frmDividirConta != nullptr) {
        showEntryError(QStringLiteral("A tela Dividir Conta já está aberta."));
        return false;
    }

    TfrmDividirConta* screen = nullptr;
    bool result = false;
    try {
        screenCursorHook(ScreenCursor::Busy);
        const QVariantList list = arguments.toList();
        if (list.size() < 3)
            throw ModuleError(
                ModuleError::Kind::RequestRefused,
                QStringLiteral("A lista de argumentos de DividirConta deve ter três elementos: "
                               "comanda, rótulo da comanda e modo de divisão."));
        screen = new TfrmDividirConta();
        frmDividirConta = screen;
        screen->InicializaForm(items, list.at(0).toString(), list.at(2).toString());
        screen->dsComanda = list.at(1).toString();
        boCriado = true;

        showModalHook(*screen);

        restoreCursor();
        result = true;
    } catch (const std::exception& error) {
        showEntryError(errorTextOf(error));
        restoreCursor();
    } catch (...) {
        showEntryError(QStringLiteral("Erro inesperado ao abrir a tela Dividir Conta."));
        restoreCursor();
    }
    destroyScreen(screen);
    return result;
}

} // namespace dc
