#pragma once

namespace dc {

class Connection;

// Opens a transaction when none is open; the destructor rolls back what it opened unless
// commit() ran. Inside an outer transaction it does nothing: the outermost owner decides.
class TransactionGuard
{
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();
    bool ownsTransaction() const { return m_owns; }

private:
    Connection& m_connection;
    bool m_owns = false;
    bool m_done = false;
};

} // namespace dc
