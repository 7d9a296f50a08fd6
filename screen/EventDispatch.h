#pragma once

#include <QString>

#include <functional>

namespace dc {

// The one rule by which both screens (the split-bill screen and the comanda picker) run an
// event their window forwards: an operation stop ends the handler silently; any other error
// ends it, `abandon` drops the edits it left open and `report` shows the error's text; nothing
// escapes into the window's event loop. Answers true when the handler ran to its end.
bool dispatchEvent(const std::function<void()>& handler, const std::function<void()>& abandon,
                   const std::function<void(const QString& text)>& report);

} // namespace dc
