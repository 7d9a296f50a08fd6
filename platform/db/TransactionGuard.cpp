#include "TransactionGuard.h"

#include "Connection.h"

namespace dc {

TransactionGuard::TransactionGuard(Connection& connection) : m_connection(connection)
{
    if (!m_connection.inTransaction()) {
        m_connection.beginTransaction();
        m_owns = true;
    }
}

TransactionGuard::~TransactionGuard()
{
    if (!m_owns || m_done || !m_connection.inTransaction())
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // A destructor must not throw; the connection already reports the state it is in.
    }
}

void TransactionGuard::commit()
{
    if (!m_owns || m_done)
        return;
    m_connection.commit();
    m_done = true; // only after success: a failed commit still rolls back on destruction
}

} // namespace dc
