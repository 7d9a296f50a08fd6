#pragma once

// What the window library installs for the split-bill screen's logic. With no window both do
// nothing visible, so the logic runs in tests and on a machine without a display; a test that
// drives the screen while it is "shown" replaces showModalHook for its scope:
//
//     ShowModalHook::Scoped shown(showModalHook, [&](TfrmDividirConta& screen) { ... });

#include "platform/hostlib/HostHooks.h" // screenCursorHook, showModalHook

namespace dc {

enum class ScreenCursor
{
    Default,
    Busy
};

} // namespace dc
