// The connection-string parser and the password masking: any text is either read or refused
// with a DatabaseError (whose text never echoes the input), masking any text ends, and a
// password that a string sets never survives the masking of a message that quotes it.

#include "FuzzCheck.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    dc::ConnectionString settings;
    try {
        settings = dc::ConnectionString::parse(text);
    } catch (const dc::DatabaseError& error) {
        DC_FUZZ_CHECK(error.text().startsWith(QStringLiteral("Texto de conexão inválido")));
        (void)dc::maskPasswords(text, {QStringLiteral("segredo")});
        return 0;
    }
    (void)settings.provider();
    (void)settings.masked();

    // A password set in a plain string: the masked text holds it nowhere.
    const QString password = settings.value(QStringLiteral("Password"));
    const bool plainWord = !password.isEmpty() && password.trimmed() == password &&
                           !password.contains(QRegularExpression(QStringLiteral("[;\r\n'\"{]")));
    if (plainWord) {
        const struct
        {
            QString before, after, masked;
        } messages[] = {
            {QStringLiteral("Provider=SQLOLEDB.1;Password="), QStringLiteral(";Data Source=s"),
             QStringLiteral("Provider=SQLOLEDB.1;Password=***;Data Source=s")},
            {QStringLiteral("Login falhou: 'Provider=SQLOLEDB.1;Pwd="), QStringLiteral("' (18456)"),
             QStringLiteral("Login falhou: 'Provider=SQLOLEDB.1;Pwd=***' (18456)")},
            {QStringLiteral("Falha (PASSWORD=\""), QStringLiteral("\";UID=sa)"),
             QStringLiteral("Falha (PASSWORD=\"***\";UID=sa)")},
        };
        for (const auto& m : messages) {
            if (m.after.contains(QLatin1Char(')')) && password.contains(QLatin1Char(')')))
                continue;
            DC_FUZZ_CHECK(dc::maskPasswords(m.before + password + m.after) == m.masked);
        }
    }
    return 0;
}
