#pragma once
// The program's command-line modes for month-end scripts: a sheet exported to a workbook, a month's
// time-sheet rows rebuilt, a period report or the month sheet printed to PDF, the persons' accounts
// managed, without any window or message box, through the code the windows use.
#include <QDate>
#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    enum class Mode {
        Window, Help, Version, UpgradeDb, Check, Explain, Export, Rebuild, Report, PrintTimesheet,
        AddUser, SetPassword, DropUser, ListUsers, Close, Open, Payslips, Import, WhatIf, Invalid
    };
    Mode mode = Mode::Window;
    QString what;            // the sheet to export, what to rebuild, or the report
    int month = 0, year = 0;
    qint64 worker = 0;       // whose month --explain explains, whose payslip --payslips prints
    QString workerName;      // --explain: or his name as the sheets show it ("Иванов И.И."), found in the month
    QDate from, to;          // a report's period: the first day, and the day after the last
    QString kind = QStringLiteral("all");  // a report's product kind: all, finished, blanks
    QString out;             // the workbook to write
    QString login;           // whose account --add-user, --set-password, --drop-user change
    QString role;            // --add-user: administrators, foremen, planners or warehouse
    QString user;            // --user: the person the mode connects as (empty: the shared account)
    bool force = false;      // --close --force: close also when the check finds something
    QString in;              // --import, --what-if: the file to read
    bool dryRun = false;     // --import --dry-run: check the file, write nothing
    QStringList positional;  // database and server, as the window mode takes them
    QString error;           // why the arguments were refused (Mode::Invalid)
};

// Reads the arguments after the program's name. Without a mode option it is the window mode.
CommandLine ParseCommandLine(const QStringList& args);
// The usage text of --help.
QString HelpText();
// "tabel 1.0.0 (сборка 13.12.2026 05:20:11)": the version and the moment of the build.
QString VersionText();

// Exit codes of the command-line modes.
enum ExitCode : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNoDatabase = 3 };

// Runs an export or a rebuild (or prints the help); errors go to standard error in one line.
int RunCommandLine(const CommandLine& cl);

}  // namespace app
