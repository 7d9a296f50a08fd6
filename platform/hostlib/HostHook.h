#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace dc {

template <typename Signature> class HostHook;

// One part of the host that a host program or a test replaces: a fallback that works with
// no host at all, a function the host installs for the rest of the process, and scoped
// replacements that always give back what was there before, even when a test fails.
// A hook is constant-initialized (declare it constinit), so a library's load-time start-up
// may install into it whatever order the loader initializes the library's files in.
// Everything runs on the user-interface thread, so a hook needs no lock.
template <typename R, typename... Args> class HostHook<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;
    using Fallback = R (*)(Args...);

    constexpr explicit HostHook(Fallback fallback) : m_fallback(fallback) {}
    HostHook(const HostHook&) = delete;
    HostHook& operator=(const HostHook&) = delete;

    R operator()(Args... args) const
    {
        if (m_current)
            return (*m_current)(std::forward<Args>(args)...);
        return m_fallback(std::forward<Args>(args)...);
    }

    // For the rest of the process; an empty function brings the fallback back.
    void install(Function function) { m_current = wrap(std::move(function)); }
    bool isReplaced() const { return m_current != nullptr; }

    // Replaces the hook until the object leaves its scope.
    class [[nodiscard]] Scoped
    {
    public:
        Scoped(HostHook& hook, Function function)
            : m_hook(hook), m_previous(std::exchange(hook.m_current, wrap(std::move(function))))
        {}
        ~Scoped() { m_hook.m_current = std::move(m_previous); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        HostHook& m_hook;
        std::unique_ptr<Function> m_previous;
    };

private:
    static std::unique_ptr<Function> wrap(Function function)
    {
        return function ? std::make_unique<Function>(std::move(function)) : nullptr;
    }

    Fallback m_fallback;
    std::unique_ptr<Function> m_current;
};

} // namespace dc
