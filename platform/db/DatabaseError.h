#pragma once

#include <QString>

#include <stdexcept>

namespace dc {

// The one exception type of the database layer. It carries the driver's own text
// so callers can show what the server said.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

} // namespace dc
