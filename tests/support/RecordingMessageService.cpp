/*
 * Records each message call and answers it from the scripted queue, or with the default answer
 * once the queue is empty.
 */
#include "RecordingMessageService.h"

namespace dc {

bool RecordingMessageService::show(const MessageCall& call)
{
    m_calls.append(call);
    if (m_answers.isEmpty())
        return m_defaultAnswer;
    return m_answers.takeFirst();
}

QStringList RecordingMessageService::texts() const
{
    QStringList result;
    for (const MessageCall& call : m_calls)
        result.append(call.text);
    return result;
}

void RecordingMessageService::clear()
{
    m_calls.clear();
    // Scripted answers are dropped too, but the default answer stays.
    m_answers.clear();
}

} // namespace dc
