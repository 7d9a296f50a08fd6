#include "screen/ScreenHooks.h"

#include "screen/TfrmDividirConta.h"

namespace dc {

ScreenCursorHook screenCursorHook{[](ScreenCursor) {}};
ShowModalHook showModalHook{[](TfrmDividirConta& screen) { screen.FormClose(); }};

} // namespace dc
