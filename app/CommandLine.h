#pragma once
// The program's command-line modes for month-end scripts: a sheet exported to a workbook and a month's
// time-sheet rows rebuilt, without any window or message box, through the code the windows use.
#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    enum class Mode { Window, Help, Export, Rebuild, Invalid };
    Mode mode = Mode::Window;
    QString what;            // the sheet to export, or what to rebuild
    int month = 0, year = 0;
    QString out;             // the workbook to write
    QStringList positional;  // database and server, as the window mode takes them
    QString error;           // why the arguments were refused (Mode::Invalid)
};

// Reads the arguments after the program's name. Without a mode option it is the window mode.
CommandLine ParseCommandLine(const QStringList& args);
// The usage text of --help.
QString HelpText();

// Exit codes of the command-line modes.
enum ExitCode : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNoDatabase = 3 };

// Runs an export or a rebuild (or prints the help); errors go to standard error in one line.
int RunCommandLine(const CommandLine& cl);

}  // namespace app
