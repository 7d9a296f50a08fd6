#pragma once

#include <QString>

#include <stdexcept>

namespace dc {

// A split or undo request the service refuses before or while writing; its text is the
// answer the caller shows. The operation rolls back like on any other error.
class RequestRefused : public std::runtime_error
{
public:
    explicit RequestRefused(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// The answer of every service call made before the data module exists.
QString moduleNotStartedText();

} // namespace dc
