#pragma once

#include <functional>
#include <utility>

namespace dc {

template <typename Signature> class HostHook;

// One part of the host that a host program or a test replaces: a fallback that works with
// no host at all, a function the host installs for the rest of the process, and scoped
// replacements that always give back what was there before, even when a test fails.
// Everything runs on the user-interface thread, so a hook needs no lock.
template <typename R, typename... Args> class HostHook<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    explicit HostHook(Function fallback) : m_fallback(std::move(fallback)) {}
    HostHook(const HostHook&) = delete;
    HostHook& operator=(const HostHook&) = delete;

    R operator()(Args... args) const
    {
        const Function& current = m_current ? m_current : m_fallback;
        return current(std::forward<Args>(args)...);
    }

    // For the rest of the process; an empty function brings the fallback back.
    void install(Function function) { m_current = std::move(function); }
    bool isReplaced() const { return static_cast<bool>(m_current); }

    // Replaces the hook until the object leaves its scope.
    class [[nodiscard]] Scoped
    {
    public:
        Scoped(HostHook& hook, Function function)
            : m_hook(hook), m_previous(std::exchange(hook.m_current, std::move(function)))
        {}
        ~Scoped() { m_hook.m_current = std::move(m_previous); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        HostHook& m_hook;
        Function m_previous;
    };

private:
    Function m_fallback;
    Function m_current;
};

} // namespace dc
