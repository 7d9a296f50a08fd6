#pragma once

// What the window library installs for the split-bill screen's logic. With no window both do
// nothing visible, so the logic runs in tests and on a machine without a display; a test that
// drives the screen while it is "shown" replaces showModalHook for its scope:
//
//     ShowModalHook::Scoped shown(showModalHook, [&](TfrmDividirConta& screen) { ... });

#include "platform/hostlib/HostHook.h"

namespace dc {

class TfrmDividirConta;

enum class ScreenCursor
{
    Default,
    Busy
};

// The host's mouse cursor. The fallback leaves it alone.
using ScreenCursorHook = HostHook<void(ScreenCursor)>;
extern ScreenCursorHook screenCursorHook;

// Shows the screen modally and returns when it has closed; the window's close event calls
// FormClose. The window must be gone when the hook returns: the caller destroys the screen
// right after. The fallback, with no window, returns at once as if the operator had closed
// the screen.
using ShowModalHook = HostHook<void(TfrmDividirConta&)>;
extern ShowModalHook showModalHook;

} // namespace dc
