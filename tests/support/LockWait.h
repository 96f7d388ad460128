#pragma once
// Test support: proves that an action waits for a lock another session holds, by the server's word
// rather than by a pause that a loaded machine can outlast.
#include <functional>

namespace db { class Transaction; }

namespace testsupport {

class TestDb;

// Runs the action on a thread of its own while another session's open transaction (holding) keeps a
// lock the action needs. As soon as the server shows a session of the database waiting for a lock,
// holding commits and the action goes on. Answers whether it waited: false when the action ended
// without waiting, or did not wait within 20 s. An exception of the action is thrown again here.
// The action runs off the test's thread: it records what it got, and the test checks that after
// (QVERIFY and QCOMPARE only on the test's thread).
// Sessions of the database that already waited for a lock when the action started do not count.
bool WaitedFor(const TestDb& db, db::Transaction& holding, const std::function<void()>& action);

// Waits until at least count sessions of the database wait for a lock (a client queued on purpose);
// answers false after 20 s.
bool LockWaiters(const TestDb& db, int count);

}  // namespace testsupport
