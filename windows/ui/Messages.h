#pragma once
// Every message box of the program goes through one call, with the flag numbers the program has
// always used (16 = OK + error icon, 36 = Yes/No + question, 52 = Yes/No + exclamation). The window
// layer installs the real boxes; tests install a script of answers.
#include <QString>
#include <exception>
#include <functional>

namespace app {

enum MsgFlag : int {
    MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_YESNO = 0x04,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40
};
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageHandler = std::function<int(const QString& text, const QString& caption, int flags)>;

// Shows the message; answers which button was pressed.
int ShowMessage(const QString& text, const QString& caption, int flags);
// Installs a handler; answers the previous one. Without one, messages go to standard error.
MessageHandler SetMessageHandler(MessageHandler handler);

// The text the generic error box shows for an exception: a database error with the server's words.
QString ErrorText(const std::exception& e);
// The generic error box for an exception no handler caught (nullptr: not a standard error).
void ShowUnhandled(const std::exception* e);

}  // namespace app
