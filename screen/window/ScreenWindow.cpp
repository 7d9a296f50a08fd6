/*
 * Connects the split-bill screen to Qt widgets. The install functions register the show, cursor,
 * message and keypad handlers in the hooks, and the uninstall functions register empty ones.
 * showScreenWindow runs the window modally. setScreenCursor switches the application's override
 * cursor between busy and default.
 */
#include "screen/window/ScreenWindow.h"

#include "platform/errors/ModuleError.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/widgets/ArrowCursorScope.h"
#include "platform/widgets/WidgetKeypad.h"
#include "platform/widgets/WidgetMessageService.h"
#include "screen/ScreenHooks.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/SplitBillWindow.h"

#include <QApplication>
#include <QCursor>

namespace dc {

namespace {

// Ensures only one wait cursor is ever pushed, so a single restore undoes it however many Busy
// calls came first.
bool busyCursorSet = false;

WidgetMessageService& widgetMessages()
{
    static WidgetMessageService service;
    return service;
}

} // namespace

void showScreenWindow(TfrmDividirConta& screen)
{
    // Only a QApplication can show widgets, so in any other program the request is refused with a
    // ModuleError.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw ModuleError(
            ModuleError::Kind::RequestRefused,
            QStringLiteral("A tela Dividir Conta precisa de um programa com janelas."));
    // The entry shows the busy cursor while it starts the screen; the operator gets the arrow
    // for as long as the screen waits for him.
    ArrowCursorScope arrow;
    SplitBillWindow window(screen);
    // The arrow cursor scope lasts exactly as long as this modal loop runs.
    window.exec();
}

void setScreenCursor(ScreenCursor cursor)
{
    // Without a GUI application there is no cursor to change, so the call does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (cursor == ScreenCursor::Busy && !busyCursorSet) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        busyCursorSet = true;
    } else if (cursor == ScreenCursor::Default && busyCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        busyCursorSet = false;
    }
}

void installScreenWindow()
{
    showModalHook.install(showScreenWindow);
    screenCursorHook.install(setScreenCursor);
}

void uninstallScreenWindow()
{
    showModalHook.install({});
    screenCursorHook.install({});
}

void installHostWindows()
{
    messageHook.install(showingWith(widgetMessages()));
    TecladoNumerico.install(widgetKeypad);
}

void uninstallHostWindows()
{
    messageHook.install({});
    TecladoNumerico.install({});
}

} // namespace dc
