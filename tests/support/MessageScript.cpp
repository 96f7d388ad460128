/*
 * Swaps in a message handler that records each box and answers from the queue in order, and puts
 * the previous handler back on destruction.
 */
#include "MessageScript.h"

namespace testsupport {

MessageScript::MessageScript() {
    m_prev = app::SetMessageHandler([this](const QString& text, const QString& caption, int flags) {
        m_shown.push_back({text, caption, flags});
        if (!m_answers.empty()) {
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return (flags & 0x0F) == app::MB_YESNO ? int(app::IDNO) : int(app::IDOK);
    });
}

MessageScript::~MessageScript() { app::SetMessageHandler(std::move(m_prev)); }

}  // namespace testsupport
