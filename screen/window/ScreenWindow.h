#pragma once

// The real windows of the split-bill screen and of the host parts it uses. The package calls
// the two install functions when it loads (and the uninstall ones when it unloads); until
// then the screen runs without a window, as the tests of its logic do.

namespace dc {

class TfrmDividirConta;
enum class ScreenCursor;

// showModalHook of a host with windows: shows a SplitBillWindow for `screen` modally with the
// arrow cursor, runs the screen's close event when it closes, and destroys it before
// returning. Throws ModuleError when the process has no QApplication.
void showScreenWindow(TfrmDividirConta& screen);
// screenCursorHook of a host with windows: the busy cursor as an application override cursor,
// taken off again by the default one.
void setScreenCursor(ScreenCursor cursor);

// Installs both hooks above for the rest of the process.
void installScreenWindow();
void uninstallScreenWindow();

// Messages (Mensagem) in touch message boxes and TecladoNumerico as the touch keypad, for the
// rest of the process.
void installHostWindows();
void uninstallHostWindows();

} // namespace dc
