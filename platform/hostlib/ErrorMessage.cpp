#include "platform/hostlib/ErrorMessage.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>

namespace dc {

namespace {

QString maskPasswords(QString text, const Connection* connection)
{
    static const QRegularExpression passwordSetting(
        QStringLiteral(R"(\b(password|pwd)(\s*=\s*)("[^"]*"|'[^']*'|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(passwordSetting, QStringLiteral("\\1\\2***"));
    if (connection) {
        try {
            const ConnectionString settings =
                ConnectionString::parse(connection->connectionString());
            for (const char* key : {"Password", "Pwd"}) {
                const QString password = settings.value(QLatin1String(key));
                if (!password.isEmpty())
                    text.replace(password, QStringLiteral("***"));
            }
        } catch (const DatabaseError&) {
            // A malformed string yields no password to hide beyond the pattern above.
        }
    }
    return text;
}

} // namespace

QString ADOExceptionMessage(const std::exception& error, Connection* connection,
                            const QString& extra)
{
    Q_UNUSED(extra)
    return maskPasswords(errorTextOf(error), connection);
}

} // namespace dc
