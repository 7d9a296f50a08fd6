#pragma once

#include <QString>

#include <exception>

namespace dc {

class Connection;

// The text to show for an exception: a DatabaseError's own text, else what() read as UTF-8.
// Passwords are replaced by "***" (maskPasswords): every "Password=" / "Pwd=" value in the text
// and the connection's own password where a driver echoes it, so a connection string quoted by
// a driver never reaches the screen.
// `extra` is accepted for the host's signature.
QString ADOExceptionMessage(const std::exception& error, Connection* connection,
                            const QString& extra);

} // namespace dc
