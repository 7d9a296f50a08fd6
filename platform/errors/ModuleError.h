#pragma once

#include <QString>

#include <stdexcept>

namespace dc {

// The one family of failures inside the module. Each carries its kind and the text an
// answer shows; only the service's entry points and the windows turn it into that answer.
class ModuleError : public std::runtime_error
{
public:
    enum class Kind
    {
        Database,       // the driver or server failed; the text is the server's own
        RequestRefused, // a request the module will not carry out as asked
        BadPacket       // a data packet or table that lacks what the reader needs
    };

    ModuleError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text)
    {}
    Kind kind() const noexcept { return m_kind; }
    const QString& text() const noexcept { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

// What the operator reads when a failure came without words: an answer is never an empty text.
inline QString wordlessFailureText(ModuleError::Kind kind)
{
    switch (kind) {
    case ModuleError::Kind::Database:
        return QStringLiteral("O banco de dados falhou sem informar o motivo.");
    case ModuleError::Kind::RequestRefused:
        return QStringLiteral("A operação foi recusada sem informar o motivo.");
    case ModuleError::Kind::BadPacket:
        return QStringLiteral("Os dados recebidos estão incompletos.");
    }
    return QStringLiteral("Erro inesperado sem descrição.");
}

// The text a notice or an answer shows for any exception: a module error's own text, else what
// the exception says; never empty.
inline QString errorTextOf(const std::exception& error)
{
    const auto* moduleError = dynamic_cast<const ModuleError*>(&error);
    const QString text = moduleError ? moduleError->text() : QString::fromUtf8(error.what());
    if (!text.trimmed().isEmpty())
        return text;
    return moduleError ? wordlessFailureText(moduleError->kind())
                       : QStringLiteral("Erro inesperado sem descrição.");
}

} // namespace dc
