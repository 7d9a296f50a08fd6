/*
 * Tests the replaceable host hooks. Each hook has a fallback function. Scoped replacements stack
 * and are undone in reverse order when they go out of scope, even during exception unwinding.
 * install replaces the function for the whole process until an empty function is installed, which
 * brings the fallback back. _GetStringConexPim goes through connectionStringHook, whose fallback
 * is connectionStringFromSettings.
 */
#include "platform/hostlib/HostHooks.h"

#include "platform/hostlib/ConnectionConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dc {
namespace {

TEST(HostHooks, ScopedReplacementsNestAndComeBackEvenWhenUnwinding)
{
    const QVariant fallback = comandaPickerHook(QStringLiteral("0000000012"));
    EXPECT_TRUE(fallback.isNull()) << "with no window the picker answers as if cancelled";
    try {
        const ComandaPickerHook::Scoped outer(comandaPickerHook,
                                              [](const QString&) { return QVariant(1); });
        {
            const ComandaPickerHook::Scoped inner(comandaPickerHook,
                                                  [](const QString&) { return QVariant(2); });
            EXPECT_EQ(comandaPickerHook({}), QVariant(2));
        }
        EXPECT_EQ(comandaPickerHook({}), QVariant(1));
        // Throwing while both replacements are live shows that stack unwinding alone brings the
        // fallback back.
        throw std::runtime_error("a failing test");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(comandaPickerHook({}).isNull());
    EXPECT_FALSE(comandaPickerHook.isReplaced());
}

TEST(HostHooks, InstalledForTheProcessUntilAnEmptyFunctionRestoresTheFallback)
{
    // Unlike Scoped, install is not undone by leaving a block.
    connectionStringHook.install([](const QString& code) { return QStringLiteral("key ") + code; });
    EXPECT_EQ(_GetStringConexPim(QStringLiteral("212")), QStringLiteral("key 212"));
    {
        const ConnectionStringHook::Scoped test(connectionStringHook,
                                                [](const QString&) { return QStringLiteral("t"); });
        EXPECT_EQ(_GetStringConexPim({}), QStringLiteral("t"));
    }
    // Leaving the scope brings back the installed function, not the fallback, so an empty code
    // gives "key ".
    EXPECT_EQ(_GetStringConexPim({}), QStringLiteral("key "));
    connectionStringHook.install({});
    EXPECT_FALSE(connectionStringHook.isReplaced());
    EXPECT_EQ(_GetStringConexPim({}), connectionStringFromSettings({}));
}

} // namespace
} // namespace dc
