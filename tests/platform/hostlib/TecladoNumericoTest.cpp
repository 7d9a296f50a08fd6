/*
 * Checks that the numeric keypad call cancels by default and leaves the value untouched, and that
 * a KeypadHook::Scoped set up around a block answers in its place until the block ends.
 */
#include "platform/hostlib/HostHooks.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

TEST(TecladoNumerico, DefaultCancelsAndATestCanAnswer)
{
    QString value = QStringLiteral("3");
    EXPECT_FALSE(TecladoNumerico(value, QStringLiteral("Dividir"), QStringLiteral("Partes"),
                                 QStringLiteral("Informe as partes"), 0, 0, 0, 0, {}, {}));
    EXPECT_EQ(value, QStringLiteral("3"));

    QString askedTitle;
    {
        // The replacement takes the same ten arguments, records the title it was asked with, and
        // writes the typed value back through the reference.
        const KeypadHook::Scoped answered(TecladoNumerico,
                                          [&](QString& typed, const QString& title, const QString&,
                                              const QString&, int, int, int, int, const QString&,
                                              const QString&) {
                                              askedTitle = title;
                                              typed = QStringLiteral("4");
                                              return true;
                                          });
        EXPECT_TRUE(TecladoNumerico(value, QStringLiteral("Dividir"), {}, {}, 0, 0, 0, 0, {}, {}));
    }
    EXPECT_EQ(value, QStringLiteral("4"));
    EXPECT_EQ(askedTitle, QStringLiteral("Dividir"));
    // Cancelling never writes to value, so it still reads "4" here.
    EXPECT_FALSE(TecladoNumerico(value, {}, {}, {}, 0, 0, 0, 0, {}, {}))
        << "leaving the scope restores the keypad that cancels";
}

} // namespace
} // namespace dc
