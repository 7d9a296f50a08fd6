#pragma once

namespace dc {

// The silent end of an event handler after a notice has refused the operation: nothing after
// it in the handler runs and nothing more is shown. Deliberately not a std::exception, so no
// handler that catches errors to report them can swallow it; only the screen's event
// dispatch (dispatchEvent, screen/EventDispatch.h) catches it.
struct OperationStop
{};

[[noreturn]] inline void operationStop()
{
    throw OperationStop{};
}

} // namespace dc
