/*
 * Routes every message through one replaceable handler. The handler is held in a function-local
 * static, so it exists before any caller uses it. Without a handler the message is printed to
 * standard error and the harmless answer comes back.
 */
#include "windows/ui/Messages.h"
#include "db/ErrorText.h"

#include <cstdio>

namespace app {

namespace {
MessageHandler& Handler() {
    static MessageHandler h;
    return h;
}
}  // namespace

int ShowMessage(const QString& text, const QString& caption, int flags) {
    if (Handler()) return Handler()(text, caption, flags);
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    // without a person to ask, a question is answered with the harmless "No"
    return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    // The previous handler is moved out before the new one goes in, so a test can put it back when
    // it is done.
    MessageHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

QString ErrorText(const std::exception& e) { return db::DescribeError(e).full(); }

void ShowUnhandled(const std::exception* e) {
    // A null exception still shows the error box, with empty text.
    ShowMessage(e ? ErrorText(*e) : QString(), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

}  // namespace app
