#include "screen/EventDispatch.h"

#include "platform/errors/ModuleError.h"
#include "screen/OperationStop.h"

namespace dc {

namespace {

void reportQuietly(const std::function<void(const QString&)>& report, const QString& text)
{
    try {
        report(text);
    } catch (...) {
        // A message window that fails cannot be told about it; the event ends all the same.
    }
}

} // namespace

bool dispatchEvent(const std::function<void()>& handler, const std::function<void()>& abandon,
                   const std::function<void(const QString& text)>& report)
{
    try {
        handler();
        return true;
    } catch (const OperationStop&) {
        return false;
    } catch (const std::exception& error) {
        abandon();
        reportQuietly(report, errorTextOf(error));
    } catch (...) {
        abandon();
        reportQuietly(report, QStringLiteral("Erro inesperado na tela."));
    }
    return false;
}

} // namespace dc
