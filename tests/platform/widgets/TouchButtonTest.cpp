/*
 * Checks that a TouchButton emits clicked once for a mouse click, Space, Enter or its Alt
 * accelerator while enabled, and never while disabled. It also checks that the size hint reaches
 * the touch minimum whatever font or glyph the button shows.
 */
#include "platform/widgets/TouchButton.h"

#include "tests/platform/widgets/ModalDriver.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace dc {
namespace {

struct ClickWay
{
    const char* name;
    std::function<void(QWidget& window, TouchButton& button)> click;
};

TEST(TouchButton, ClicksByMouseSpaceEnterAndAcceleratorOnlyWhileEnabled)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new TouchButton(QStringLiteral("&Confirmar"), &window);
    auto* other = new TouchButton(QStringLiteral("Sair"), &window);
    layout->addWidget(button);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // The window must be active before the accelerator case, since accelerators only reach the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The & in &Confirmar makes Alt+C the accelerator. Its case moves focus to the other button,
    // sends the key to the window, then waits for the animated click.
    const ClickWay ways[] = {
        {"mouse", [](QWidget&, TouchButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"space",
         [](QWidget&, TouchButton& b) {
             b.setFocus();
             QTest::keyClick(&b, Qt::Key_Space);
         }},
        {"enter",
         [](QWidget&, TouchButton& b) {
             b.setFocus();
             QTest::keyClick(&b, Qt::Key_Return);
         }},
        {"alt+c, focus elsewhere",
         [other](QWidget& w, TouchButton&) {
             other->setFocus();
             QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
             test::waitForAnimatedClick();
         }},
    };
    for (bool enabled : {true, false}) {
        button->setEnabled(enabled);
        for (const ClickWay& way : ways) {
            // A fresh spy for each way keeps each count to that way's click alone.
            QSignalSpy clicks(button, &TouchButton::clicked);
            way.click(window, *button);
            EXPECT_EQ(clicks.count(), enabled ? 1 : 0)
                << way.name << (enabled ? " on an enabled" : " on a disabled") << " button";
        }
    }
}

TEST(TouchButton, IsTouchSizedWhateverItShows)
{
    TouchButton digit(QStringLiteral("1"));
    QFont small = digit.font();
    // An 8-pixel font would give a small hint on its own, yet the button must still be at least
    // minimumTouchHeight both ways.
    small.setPixelSize(8);
    digit.setFont(small);
    TouchButton glyphOnly;
    QPixmap arrow(16, 16);
    arrow.fill(Qt::black);
    glyphOnly.setGlyph(arrow);

    for (const TouchButton* button : {&digit, &glyphOnly}) {
        EXPECT_GE(button->sizeHint().height(), TouchButton::minimumTouchHeight);
        EXPECT_GE(button->sizeHint().width(), TouchButton::minimumTouchHeight);
    }
}

} // namespace
} // namespace dc
