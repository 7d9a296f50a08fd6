#include "platform/hostlib/ErrorMessage.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"

namespace dc {

namespace {

// The passwords of the connection's own string, which a driver may echo bare.
QStringList passwordsOf(const Connection* connection)
{
    if (!connection)
        return {};
    try {
        const ConnectionString settings = ConnectionString::parse(connection->connectionString());
        return {settings.value(QStringLiteral("Password")), settings.value(QStringLiteral("Pwd"))};
    } catch (const DatabaseError&) {
        return {}; // a malformed string yields no password beyond the settings in the text
    }
}

} // namespace

QString ADOExceptionMessage(const std::exception& error, Connection* connection,
                            const QString& extra)
{
    Q_UNUSED(extra)
    return maskPasswords(errorTextOf(error), passwordsOf(connection));
}

} // namespace dc
