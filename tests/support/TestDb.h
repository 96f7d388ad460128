#pragma once
// Test support: a fresh database per test cloned from the template the test script built,
// and scripted message boxes.
#include "windows/ui/Messages.h"
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace testsupport {

// A database cloned from TABEL_PG_TEMPLATE (or the demo template) in the cluster whose
// socket folder is TABEL_PG_SOCKET; dropped when the object goes.
class TestDb {
public:
    enum class Kind { Schema, Demo };
    explicit TestDb(Kind kind = Kind::Schema);
    ~TestDb();
    const QString& name() const { return m_name; }
    const QString& server() const { return m_server; }
    QStringList args() const { return {m_name, m_server}; }
    QString connectionString() const;
    // Runs statements as the program's role on a connection of its own (fixtures, checks).
    void exec(const QString& sql) const;
    // First column of the first row of a query, as text ("" for null or no row).
    QString scalar(const QString& sql) const;
private:
    QString m_name, m_server;
};

// Records every message and answers from a queue (IDOK / IDNO when the queue is empty).
class MessageScript {
public:
    struct Shown { QString text, caption; int flags; };
    MessageScript();
    ~MessageScript();
    void answer(int result) { m_answers.push_back(result); }
    const std::deque<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }
private:
    std::deque<Shown> m_shown;
    std::deque<int> m_answers;
    app::MessageHandler m_prev;
};

}  // namespace testsupport
