/*
 * Defaults: the cursor hook does nothing; "showing" the screen closes it immediately.
 */
#include "screen/ScreenHooks.h"

#include "screen/TfrmDividirConta.h"

namespace dc {

constinit ScreenCursorHook screenCursorHook{[](ScreenCursor) {}};
constinit ShowModalHook showModalHook{[](TfrmDividirConta& screen) { screen.FormClose(); }};

} // namespace dc
