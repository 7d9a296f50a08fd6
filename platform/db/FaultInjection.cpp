#include "FaultInjection.h"

#include "DatabaseError.h"

#include <atomic>

namespace dc::fault {

namespace {
std::atomic<int> target{0};
std::atomic<int> count{0};
} // namespace

void failExecution(int k)
{
    target = k > 0 ? k : 0;
    count = 0;
}

void disarm()
{
    target = 0;
    count = 0;
}

int executionCount()
{
    return count;
}

void resetCount()
{
    count = 0;
}

void beforeExecution(const char* statementName)
{
    const int reached = ++count;
    const int armed = target;
    if (armed > 0 && reached == armed)
        throw DatabaseError(QStringLiteral("Falha simulada na execução de %1")
                                .arg(QString::fromUtf8(statementName)));
}

} // namespace dc::fault
