#pragma once
// Test support: the built program run as a month-end script would run it, or as a person at a terminal.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    int code = -1;  // -1 when it crashed or did not finish
    QString out, err;
};

// What a script gives the program besides its arguments.
struct ProgramInput {
    QByteArray stdinText;  // written to standard input, which is then closed
    QStringList env;       // NAME=value added to the environment
};

// Runs the built program without any display: no platform plugin, no X server. Standard input is a
// pipe that ends after input.stdinText.
ProgramRun RunProgram(const QStringList& args, const QString& program = QString());
ProgramRun RunProgram(const QStringList& args, const ProgramInput& input, const QString& program = QString());

// Runs the built program on a terminal of its own (a pseudo-terminal) and answers its prompts: for
// each pair, waits until the terminal shows the prompt, then types the answer and Enter. out holds
// everything the terminal showed (standard output and error together); err says which prompt never came.
ProgramRun RunOnTerminal(const QStringList& args, const QList<QPair<QString, QByteArray>>& dialogue);

}  // namespace testsupport
