#pragma once

#include "platform/hostlib/MessageService.h"
#include "platform/widgets/MessageBoxWindow.h"

namespace dc {

// Answers Mensagem with a modal MessageBoxWindow over the active window. Needs a
// QApplication; without one it falls back to the text on stderr and a "no".
class WidgetMessageService final : public MessageService
{
public:
    bool show(const MessageCall& call) override;

    static MessageBoxWindow::Shape shapeOf(const MessageCall& call);
    static QString headingOf(const MessageCall& call);
};

} // namespace dc
