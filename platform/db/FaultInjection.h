#pragma once

namespace dc::fault {

// Test hook: makes the k-th statement execution from now on fail with a DatabaseError
// (k = 1 is the next one). Counts Statement::execute and Statement::open on every
// connection of the process. k <= 0 disarms it.
void failExecution(int k);
void disarm();
// Executions counted since the last failExecution/disarm/resetCount.
int executionCount();
void resetCount();

// Called by the database layer before each execution; throws when the count is reached.
void beforeExecution(const char* statementName);

} // namespace dc::fault
