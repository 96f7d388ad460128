#pragma once
// A scope guard over one transaction: everything inside lands together or not at all.
// Scopes nest; the outermost commit commits. Any scope left without commit rolls the whole unit back,
// because psqlODBC would otherwise keep the statements that did succeed.
namespace db {

class Connection;

class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
private:
    Connection& m_conn;
    bool m_done = false;
    unsigned long long m_serial;
};

}  // namespace db
