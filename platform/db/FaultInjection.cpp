#include "FaultInjection.h"

#include "DatabaseError.h"
#include "StatementObserver.h"

#include <atomic>

namespace dc::fault {

namespace {
std::atomic<int> target{0};
std::atomic<int> count{0};
int actionTarget = 0;
std::function<void()> pendingAction;

void beforeExecution(const char* statementName)
{
    const int reached = ++count;
    if (actionTarget > 0 && reached == actionTarget) {
        // Taken out first: the action's own statements pass through here too.
        const std::function<void()> action = std::move(pendingAction);
        actionTarget = 0;
        pendingAction = nullptr;
        action();
    }
    const int armed = target;
    if (armed > 0 && reached == armed)
        throw DatabaseError(QStringLiteral("Falha simulada na execução de %1")
                                .arg(QString::fromUtf8(statementName)));
}

// Counting starts with the first call that arms or resets; until then statements run unwatched.
void watch()
{
    setStatementObserver(&beforeExecution);
}

} // namespace

void failExecution(int k)
{
    target = k > 0 ? k : 0;
    count = 0;
    watch();
}

void runBeforeExecution(int k, std::function<void()> action)
{
    actionTarget = k > 0 ? k : 0;
    pendingAction = std::move(action);
    count = 0;
    watch();
}

void disarm()
{
    setStatementObserver(nullptr);
    target = 0;
    count = 0;
    actionTarget = 0;
    pendingAction = nullptr;
}

int executionCount()
{
    return count;
}

void resetCount()
{
    count = 0;
    watch();
}

} // namespace dc::fault
