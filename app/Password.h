#pragma once
// Passwords for the command-line modes: asked on the terminal with the echo off, or read as one line
// of standard input when that is not a terminal (a script pipes it in). Never written anywhere.
#include <QString>
#include <optional>

namespace app {

// Standard input is a terminal (a person is there to type).
bool StdinIsTerminal();

// One password: on a terminal the prompt is shown there and the typing is hidden; otherwise one line
// of standard input is read, without showing anything. Nothing when the input has ended.
std::optional<QString> ReadPassword(const QString& prompt);

// A new password: on a terminal asked twice ("Пароль:", "Повторите пароль:") and refused (db::Refused)
// when the two differ; otherwise one line of standard input. Refuses when the input has ended.
QString ReadNewPassword();

}  // namespace app
