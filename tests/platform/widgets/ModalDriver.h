#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace dc::test {

// Runs `action` on the modal window from inside its exec() loop, once the window is active
// (accelerators reach only the active window). A window still open a few seconds later fails
// the test and is closed, so a broken window ends the test instead of hanging it.
inline void whenModalShown(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window is shown";
            return;
        }
        QTimer::singleShot(5000, modal, [modal] {
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the window " << dialog->windowTitle().toStdString()
                              << " did not close";
                dialog->reject();
            }
        });
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        action(modal);
    });
}

// A key as the operator presses it: to the widget with the keyboard focus, which passes on
// what it does not use.
inline void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

// An accelerator clicks its button the way Qt animates it: pressed now, clicked shortly after.
inline void waitForAnimatedClick()
{
    QTest::qWait(250);
}

} // namespace dc::test
