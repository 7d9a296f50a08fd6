#pragma once

namespace dc {

// Called with the statement's name right before every execution (Statement::execute and
// Statement::open, on every connection of the process) while one is set: the tests' fault
// injection fails the k-th execution this way and the benchmarks count them. Unset, a statement
// pays one load of a null pointer. nullptr removes it.
using StatementObserver = void (*)(const char* statementName);
void setStatementObserver(StatementObserver observe);

} // namespace dc
