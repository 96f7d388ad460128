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
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100  // the second button ("Нет") is the default: Enter does not confirm
};
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageHandler = std::function<int(const QString& text, const QString& caption, int flags)>;

// Shows the message; answers which button was pressed.
int ShowMessage(const QString& text, const QString& caption, int flags);
// A message's text may end in details behind this mark (the server's or driver's own words): the box
// shows them on request ("Show Details..."), not in its text.
inline constexpr QChar kDetailMark(0x1f);
// Installs a handler; answers the previous one. Without one, messages go to standard error.
MessageHandler SetMessageHandler(MessageHandler handler);

// The same as ui::ErrorText and ui::ShowError (windows/ui/Action.h): the text of the one error box for
// an exception, and the box for one no handler caught (nullptr: not a standard error).
QString ErrorText(const std::exception& e);
void ShowUnhandled(const std::exception* e);

}  // namespace app
