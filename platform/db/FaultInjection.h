#pragma once

#include <functional>

namespace dc::fault {

// Test hook: makes the k-th statement execution from now on fail with a DatabaseError
// (k = 1 is the next one). Counts Statement::execute and Statement::open on every
// connection of the process. k <= 0 disarms the failure but keeps counting.
void failExecution(int k);
// Test hook: runs `action` once, right before the k-th statement execution from now on,
// counted as failExecution counts; a test stages another terminal's commit between two
// statements of an operation this way. disarm() drops it.
void runBeforeExecution(int k, std::function<void()> action);
// Stops watching statements: nothing fails, nothing is counted, statements pay nothing.
void disarm();
// Executions counted since the last failExecution/runBeforeExecution/resetCount.
int executionCount();
// Starts counting from zero (benchmarks count the statements of an operation this way).
void resetCount();

} // namespace dc::fault
