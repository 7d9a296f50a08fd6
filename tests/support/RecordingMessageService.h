#pragma once

#include "platform/hostlib/MessageService.h"

#include <QList>

namespace dc {

// A message service for tests: records every call and answers from a script, so code that
// asks questions runs without a display. Install it with ScopedMessageService.
class RecordingMessageService : public MessageService
{
public:
    bool show(const MessageCall& call) override;

    // Answers handed out in order, one per call; once they run out, defaultAnswer.
    void scriptAnswers(const QList<bool>& answers) { m_answers.append(answers); }
    void setDefaultAnswer(bool answer) { m_defaultAnswer = answer; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    const QList<MessageCall>& calls() const { return m_calls; }
    QStringList texts() const;
    void clear();

private:
    QList<MessageCall> m_calls;
    QList<bool> m_answers;
    bool m_defaultAnswer = false;
};

} // namespace dc
