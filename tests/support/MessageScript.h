#pragma once
// Test support: scripted message boxes.
#include "windows/ui/Messages.h"

#include <QString>
#include <deque>

namespace testsupport {

// Records every message and answers from a queue (IDOK / IDNO when the queue is empty).
class MessageScript {
public:
    struct Shown { QString text, caption; int flags; };
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;
    void answer(int result) { m_answers.push_back(result); }
    const std::deque<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }
private:
    std::deque<Shown> m_shown;
    std::deque<int> m_answers;
    app::MessageHandler m_prev;
};

}  // namespace testsupport
