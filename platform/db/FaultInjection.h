#pragma once

#include <functional>

namespace dc::fault {

// Test hook: makes the k-th statement execution from now on fail with a DatabaseError
// (k = 1 is the next one). Counts Statement::execute and Statement::open on every
// connection of the process. k <= 0 disarms it.
void failExecution(int k);
// Test hook: runs `action` once, right before the k-th statement execution from now on,
// counted as failExecution counts; a test stages another terminal's commit between two
// statements of an operation this way. disarm() drops it.
void runBeforeExecution(int k, std::function<void()> action);
void disarm();
// Executions counted since the last failExecution/disarm/resetCount.
int executionCount();
void resetCount();

// Called by the database layer before each execution; throws when the count is reached.
void beforeExecution(const char* statementName);

} // namespace dc::fault
