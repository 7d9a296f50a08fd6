#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace dc {

// Shows the arrow while a window waits for the operator: the caller may still hold the busy
// cursor (an error reported during a long start-up), and a busy cursor over a question reads
// as "do not touch".
class ArrowCursorScope
{
public:
    ArrowCursorScope() : m_active(QGuiApplication::overrideCursor() != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowCursorScope()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

private:
    bool m_active;
};

} // namespace dc
