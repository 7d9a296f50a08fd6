#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dc::test {

// Runs `action` once, on the first active modal window of type W, from inside the event loop
// that shows it; a screen flow opens windows inside windows, so each step waits for its own.
// A window that never comes fails the test; one still open ten seconds after its action began
// fails it too and is closed, so a broken flow ends instead of hanging.
template <typename W> void whenShown(std::function<void(W&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, action = std::move(action)] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isActiveWindow()) {
            if (waited->elapsed() > 5000) {
                ADD_FAILURE() << "no " << W::staticMetaObject.className() << " was shown";
                poll->deleteLater();
                poll->stop();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(10000, window, [window] {
            if (window->isVisible()) {
                ADD_FAILURE() << "the window " << window->windowTitle().toStdString()
                              << " did not close";
                window->reject();
            }
        });
        action(*window);
    });
    poll->start();
}

// A key as the operator presses it: to the widget with the keyboard focus.
inline void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

// Waits for what a key started: accelerators click their buttons a moment after the key.
inline bool settles(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 3000);
}

} // namespace dc::test
