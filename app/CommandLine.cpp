/*
 * Parses the program's arguments into a CommandLine record and runs the chosen non-window mode
 * against the database. ParseCommandLine reads the arguments once and lets at most one mode flag
 * set the mode. After the loop it checks which options fit that mode, and it returns an Invalid
 * record with a message instead of throwing. RunCommandLine answers help, version and invalid
 * input without a database, then connects, asking a person's password only when the server demands
 * one. It checks the program version except in upgrade and account modes, then hands the work to
 * the timesheet, report, import, month-close and account code. Sheets and PDFs are written in a
 * temporary folder beside the target and renamed onto it, and every error becomes one line on
 * stderr and an exit code.
 */
#include "app/CommandLine.h"
#include "db/ConnectionString.h"
#include "core/setup/Settings.h"
#include "core/setup/Standby.h"
#include "core/monthclose/MonthLock.h"
#include "core/setup/Version.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "core/timesheets/SheetMonth.h"
#include "core/timesheets/T13.h"
#include "windows/ui/Messages.h"
#include "core/setup/Upgrade.h"
#include "core/setup/Accounts.h"
#include "app/Password.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/PreCloseCheck.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/Payslips.h"
#include "core/reports/ReportPainter.h"
#include "core/reports/TimesheetReport.h"
#include "core/reports/T13Report.h"
#include "core/import/Import.h"
#include "core/refbooks/Revisions.h"

#include <QDir>
#include <QTextStream>
#include <QTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <functional>
#include <map>

namespace app {

namespace {
// Sheet names that --export accepts besides accruals. ParseCommandLine checks cl.what against this
// list and ExportTo maps each name to its own export call, so a name added here also needs a
// branch there, or the export ends as a workbook that was not written.
const QStringList kSheets{QStringLiteral("shifts"),  QStringLiteral("piecework"), QStringLiteral("maintenance"),
                          QStringLiteral("average"), QStringLiteral("general"),   QStringLiteral("salary"),
                          QStringLiteral("groups-maintenance"), QStringLiteral("groups-average"), QStringLiteral("t13")};
// Rebuild kinds. RunCommandLine treats any value other than shifts as hours, so the parse-time
// check against this list is what keeps other words out.
const QStringList kRebuilds{QStringLiteral("shifts"), QStringLiteral("hours")};
// Report names for --report. The dispatch in RunCommandLine falls through to ProductsDetail for
// anything it does not match, so checking against this list at parse time keeps an unknown name
// from printing that report.
const QStringList kReports{QStringLiteral("workers"), QStringLiteral("workers-detail"), QStringLiteral("products"),
                           QStringLiteral("products-detail")};
// Values of --kind. An absent --kind leaves cl.kind empty, and RunCommandLine maps that to
// ProductKind::All just as it maps "all".
const QStringList kKinds{QStringLiteral("all"), QStringLiteral("finished"), QStringLiteral("blanks")};



// simplified() turns newlines and runs of whitespace into single spaces, so each message is
// exactly one line on stderr after the "tabel:" prefix.
void Err(const QString& text) {
    std::fprintf(stderr, "tabel: %s\n", text.simplified().toUtf8().constData());
}

// The finished PDF goes onto the target only once it is whole.
int WritePdfTo(const QString& out, const std::function<void(const QString& path)>& write) {
    const QFileInfo target(out);
    // Checked first so that a missing folder gets its own message instead of QTemporaryDir's error
    // text.
    if (!QFileInfo(target.absolutePath()).isDir()) {
        Err(QStringLiteral("нет папки %1").arg(target.absolutePath()));
        return ExitFailed;
    }
    // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder, with
    // whatever is still in it, when work goes out of scope. It sits in the target's own folder, so
    // the rename below only moves the file within that folder.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.tabel-print-XXXXXX"));
    if (!work.isValid()) {
        Err(QStringLiteral("в папку %1 нельзя записать: %2").arg(target.absolutePath(), work.errorString()));
        return ExitFailed;
    }
    const QString tmp = work.filePath(QStringLiteral("report.pdf"));
    try {
        // Only db::Refused becomes a message here. Any other exception leaves the function, the
        // temporary folder is removed as the stack unwinds, and the outer handler in
        // RunCommandLine reports it.
        write(tmp);
    } catch (const db::Refused& r) {
        Err(QStringLiteral("PDF не записан: ") + r.text());
        return ExitFailed;
    }
    // QFile::rename does not overwrite an existing file, so an existing target is removed first.
    // If that removal fails, the old file stays and the new PDF is discarded with the temporary
    // folder.
    if ((target.exists() && !QFile::remove(out)) || !QFile::rename(tmp, out)) {
        Err(QStringLiteral("не удалось записать файл %1").arg(out));
        return ExitFailed;
    }
    return ExitOk;
}

// Exports the sheet into a folder of its own beside the target and moves the finished workbook onto
// the target, so that a failed export never leaves a half-written file where the script expects one.
int ExportTo(db::Connection& conn, const QString& sheet, const timesheets::SheetMonth& m, const QString& out) {
    const QFileInfo target(out);
    if (!QFileInfo(target.absolutePath()).isDir()) {
        Err(QStringLiteral("нет папки %1").arg(target.absolutePath()));
        return ExitFailed;
    }
    // Same temporary-folder scheme as WritePdfTo. The folder and anything left in it go away when
    // work goes out of scope, on success, on every early return and on an exception.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.tabel-export-XXXXXX"));
    if (!work.isValid()) {
        Err(QStringLiteral("в папку %1 нельзя записать: %2").arg(target.absolutePath(), work.errorString()));
        return ExitFailed;
    }
    // Points the workbook bridge's output into the temporary folder. The export then saves there
    // under whatever name it chooses, and xl.filePath() tells where that file is.
    excel::SetExportDir(work.path());
    excel::SetOpenFileHook([](const QString&) { return true; });  // nothing is opened for anyone
    excel::ExcelRef xl;
    // A progress callback that ignores both counters, since there is no window to show progress
    // in.
    const timesheets::ExportProgress quiet = [](int, int) {};
    try {
        // Each sheet name maps to one export, and the month-sheet exports differ only by the
        // number passed to ExportMonthSheet. A name without a branch exports nothing, and the
        // saved() check below turns that into a failure.
        if (sheet == QLatin1String("shifts")) timesheets::ExportShiftSheet(conn, m, xl, quiet);
        else if (sheet == QLatin1String("piecework")) timesheets::ExportMonthSheet(conn, 9, m, xl, quiet);
        else if (sheet == QLatin1String("maintenance")) timesheets::ExportMonthSheet(conn, 14, m, xl, quiet);
        else if (sheet == QLatin1String("average")) timesheets::ExportMonthSheet(conn, 15, m, xl, quiet);
        else if (sheet == QLatin1String("general")) timesheets::ExportMonthSheet(conn, 17, m, xl, quiet);
        else if (sheet == QLatin1String("salary")) timesheets::ExportSalarySheet(conn, m, xl, quiet);
        else if (sheet == QLatin1String("groups-maintenance")) timesheets::ExportGroupSheet(conn, timesheets::kGroupsMaintenance, m, xl, quiet);
        else if (sheet == QLatin1String("groups-average")) timesheets::ExportGroupSheet(conn, timesheets::kGroupsAverage, m, xl, quiet);
        else if (sheet == QLatin1String("t13")) timesheets::ExportT13(conn, m, xl);
    } catch (const db::Refused& r) {
        Err(QStringLiteral("книга не записана: ") + r.text());
        return ExitFailed;
    }
    // An export can return without throwing and still not have saved. This check stops the rename
    // of a file that does not exist and reports it as a failure.
    if (!xl.saved()) {
        Err(QStringLiteral("книга не записана"));
        return ExitFailed;
    }
    // QFile::rename refuses to replace an existing file, so the old workbook is removed first. A
    // failed removal is reported as the file being busy or write-protected, and the new workbook
    // is left to the temporary folder's cleanup.
    if (target.exists() && !QFile::remove(out)) {
        Err(QStringLiteral("файл %1 занят или защищён от записи").arg(out));
        return ExitFailed;
    }
    if (!QFile::rename(xl.filePath(), out)) {
        Err(QStringLiteral("не удалось записать файл %1").arg(out));
        return ExitFailed;
    }
    return ExitOk;
}

// The server turned the login down for want of the right password. The driver reports every failed
// connect as 08001, so the words decide: the client library's own (never translated) and the server's,
// in English or in Russian as a server with Russian messages writes them.
bool DemandsPassword(const db::DbError& e) {
    // Matches against message(), not serverText(). Only these three phrases lead to a password
    // prompt; every other connect failure is final.
    const QString text = e.message();
    return text.contains(QLatin1String("no password supplied")) || text.contains(QLatin1String("password authentication failed")) ||
           text.contains(QStringLiteral("не прошёл проверку подлинности (по паролю)"));
}

// Connects as the shared account, or as the person of --user. A person's password is asked only when
// the server demands one: the first attempt goes without it, so that a server that trusts the desktop
// or a password the client library finds in ~/.pgpass (or the file PGPASSFILE names) needs no prompt;
// then it is asked on the terminal, hidden, or read as one line of standard input, never waiting for
// a terminal that is not there.
int Connect(db::Connection& conn, const CommandLine& cl, std::optional<ConnectionOptions>* standby) {
    // the desktop's settings give the database, the server and the transport, as in the window
    const Settings settings = ReadSettings();
    // An unreadable settings file is a usage error rather than a connection failure, so no server
    // is tried.
    if (!settings.error.isEmpty()) {
        Err(settings.error);
        return ExitUsage;
    }
    ConnectionOptions o = ConnectionOptionsOf(cl.positional, settings, cl.user);
    // once connected, the standby signs the same account in, with the password if one was asked
    const auto connected = [&] {
        *standby = StandbyOptionsOf(o, settings);
        return int(ExitOk);
    };
    // Every connection failure, on the first or the second attempt, names the database and the
    // server and returns ExitNoDatabase. Scripts can tell that apart from an operation that
    // failed.
    const auto fail = [&](const QString& why) {
        Err(QStringLiteral("нет подключения к базе «%1» на сервере «%2»: %3").arg(o.database, o.server, why));
        return int(ExitNoDatabase);
    };
    // Keeps the server's first refusal so that, if no password is then entered, the message still
    // shows why the server refused.
    QString refusal;
    try {
        conn.open(BuildConnectionString(o));
        return connected();
    } catch (const db::DbError& e) {
        // A connection under the shared account (empty o.user) and a failure that is not about the
        // password end here. There is nothing to prompt for, so the first error is final.
        if (o.user.isEmpty() || !DemandsPassword(e)) return fail(e.serverText());
        refusal = e.serverText();
    }
    // Reached only for a --user login that the server turned down for want of a password. An
    // absent or empty answer gives up without a second connect.
    const std::optional<QString> password = ReadPassword(QStringLiteral("Пароль пользователя %1:").arg(o.user));
    if (!password || password->isEmpty())
        return fail(QStringLiteral("сервер требует пароль пользователя %1, а он не введён (%2)").arg(o.user, refusal));
    // The password is stored in o, so the standby options that connected() builds after the next
    // open carry it too.
    o.password = *password;
    try {
        conn.open(BuildConnectionString(o));
        return connected();
    } catch (const db::DbError& e) {
        // A wrong password fails this second attempt and is reported like any other failure; there
        // is no third prompt.
        return fail(e.serverText());
    }
}

// The four account modes. They run without a month and without the version check, and all but
// ListUsers need a login that LoginError accepts.
bool IsAccountMode(CommandLine::Mode mode) {
    return mode == CommandLine::Mode::AddUser || mode == CommandLine::Mode::SetPassword || mode == CommandLine::Mode::DropUser ||
           mode == CommandLine::Mode::ListUsers;
}

// Writes one UTF-8 line to standard output for results. Errors go through Err to stderr instead.
void Out(const QString& line) { std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout); }

// The persons' accounts; the new password is asked once the account is known to be changeable.
int RunAccounts(db::Connection& conn, const CommandLine& cl) {
    try {
        if (cl.mode == CommandLine::Mode::ListUsers) {
            // One tab-separated line per account: login, role name and whether login is allowed.
            // The password expiry date and time are added only when the account has one.
            for (const Account& a : ListUsers(conn)) {
                QStringList cols{a.login, AccountNameOf(a.role), a.canLogin ? QStringLiteral("вход разрешён") : QStringLiteral("вход запрещён")};
                if (a.validUntil.isValid()) cols << QStringLiteral("пароль до ") + a.validUntil.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
                Out(cols.join(QLatin1Char('\t')));
            }
        } else if (cl.mode == CommandLine::Mode::AddUser) {
            // cl.role was already checked against the known roles in ParseCommandLine, so this
            // conversion yields a real role.
            const Role role = RoleOfAccountName(cl.role);
            // The checks run before ReadNewPassword, so a login that cannot be created fails
            // before anyone types a password.
            CheckNewUser(conn, cl.login, role);
            AddUser(conn, cl.login, role, ReadNewPassword());
            Out(QStringLiteral("Создан пользователь %1 (%2).").arg(cl.login, cl.role));
        } else if (cl.mode == CommandLine::Mode::SetPassword) {
            CheckPerson(conn, cl.login);
            SetPassword(conn, cl.login, ReadNewPassword());
            Out(QStringLiteral("Пароль пользователя %1 изменён.").arg(cl.login));
        } else {
            // The only mode left is DropUser, which asks for no password.
            DropUser(conn, cl.login);
            Out(QStringLiteral("Пользователь %1 удалён; его записи в истории изменений остаются.").arg(cl.login));
        }
        return ExitOk;
    } catch (const std::exception& e) {
        Err(db::DescribeError(e).full());
        return ExitFailed;
    }
}

// Builds the result that ParseCommandLine returns on the first error found. RunCommandLine prints
// cl.error with a pointer to --help and exits with ExitUsage.
CommandLine Invalid(const QString& why) {
    CommandLine cl;
    cl.mode = CommandLine::Mode::Invalid;
    cl.error = why;
    return cl;
}
}  // namespace

// Reads the arguments left to right; options may come in any order, and checks that depend on the
// mode wait until the loop ends. For example, "--month 3 --export shifts --year Y --out a.xlsx" is
// read exactly as if --export came first.
CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine cl;
    // The checks after the loop need to know whether each of --month and --year was given, not
    // only the value it left.
    bool monthSeen = false, yearSeen = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as this option's value and moves i past it, returning false at
        // the end of the list so the caller can report the missing value. The value is taken
        // whatever it looks like, so "--out --month" stores "--month" as the file name.
        const auto value = [&](QString* to) {
            if (i + 1 >= args.size()) return false;
            *to = args[++i];
            return true;
        };
        QString v;
        // --help and --version return at once, so every argument after them is ignored, even an
        // invalid one.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            cl.mode = CommandLine::Mode::Help;
            return cl;
        } else if (a == QLatin1String("--version") || a == QLatin1String("-V")) {
            cl.mode = CommandLine::Mode::Version;
            return cl;
        } else if (a == QLatin1String("--export") || a == QLatin1String("--rebuild") || a == QLatin1String("--report")) {
            // Each mode flag is refused once a mode is already set, which allows one mode per run.
            // Window, the starting value, means no mode has been chosen yet.
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = a == QLatin1String("--export")    ? CommandLine::Mode::Export
                      : a == QLatin1String("--rebuild") ? CommandLine::Mode::Rebuild
                                                        : CommandLine::Mode::Report;
            // The value is required here, but it is checked against kSheets, kRebuilds or kReports
            // only after the loop, once the mode is known.
            if (!value(&cl.what)) return Invalid(a + QStringLiteral(": не указано, что именно"));
        } else if (a == QLatin1String("--import")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::Import;
            // Only "entries" can be imported, and the file is the argument after it.
            if (!value(&cl.what) || cl.what != QLatin1String("entries"))
                return Invalid(QStringLiteral("--import: загружаются только записи смен: --import entries ФАЙЛ.csv|ФАЙЛ.xlsx"));
            if (!value(&cl.in) || cl.in.isEmpty()) return Invalid(QStringLiteral("--import entries: не указан файл"));
        } else if (a == QLatin1String("--what-if")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::WhatIf;
            if (!value(&cl.in) || cl.in.isEmpty()) return Invalid(QStringLiteral("--what-if: не указан файл новых расценок"));
        } else if (a == QLatin1String("--dry-run")) {
            // --dry-run, --force and --role are accepted anywhere in the list; the checks after
            // the loop refuse them in modes that have no use for them.
            cl.dryRun = true;
        } else if (a == QLatin1String("--check") || a == QLatin1String("--explain")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = a == QLatin1String("--check") ? CommandLine::Mode::Check : CommandLine::Mode::Explain;
        } else if (a == QLatin1String("--worker")) {
            bool ok = false;
            if (!value(&v) || v.trimmed().isEmpty()) return Invalid(QStringLiteral("--worker: не указан номер или ФИО работника"));
            // A value that parses as a whole number is a worker id. Anything else, such as "Иванов
            // И.И.", is kept as a name with cl.worker reset to 0.
            cl.worker = v.toLongLong(&ok);
            // not a number: the worker's name, looked up in the month's sheets when the mode runs
            if (!ok) {
                cl.worker = 0;
                cl.workerName = v.trimmed();
            } else if (cl.worker <= 0) {
                // Zero and negative numbers are refused because the later checks read cl.worker ==
                // 0 as "no number given".
                return Invalid(QStringLiteral("--worker: «%1» не номер работника").arg(v));
            }
        } else if (a == QLatin1String("--upgrade-db")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::UpgradeDb;
        } else if (a == QLatin1String("--print-timesheet") || a == QLatin1String("--print-t13")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::PrintTimesheet;
            // --print-t13 is the --print-timesheet mode with what set to t13, and RunCommandLine
            // chooses the T-13 printer from that.
            if (a == QLatin1String("--print-t13")) cl.what = QStringLiteral("t13");
        } else if (a == QLatin1String("--payslips")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::Payslips;
        } else if (a == QLatin1String("--add-user") || a == QLatin1String("--set-password") || a == QLatin1String("--drop-user")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = a == QLatin1String("--add-user")       ? CommandLine::Mode::AddUser
                      : a == QLatin1String("--set-password") ? CommandLine::Mode::SetPassword
                                                             : CommandLine::Mode::DropUser;
            // The login is stored as given. LoginError checks its form in RunCommandLine before
            // any connection or password prompt.
            if (!value(&cl.login)) return Invalid(a + QStringLiteral(": не указано имя пользователя"));
        } else if (a == QLatin1String("--close") || a == QLatin1String("--open")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = a == QLatin1String("--close") ? CommandLine::Mode::Close : CommandLine::Mode::Open;
        } else if (a == QLatin1String("--force")) {
            cl.force = true;
        } else if (a == QLatin1String("--list-users")) {
            if (cl.mode != CommandLine::Mode::Window) return Invalid(QStringLiteral("укажите один режим"));
            cl.mode = CommandLine::Mode::ListUsers;
        } else if (a == QLatin1String("--role")) {
            if (!value(&cl.role)) return Invalid(QStringLiteral("--role: не указана роль"));
            // An unknown role is refused at once, and the message lists the names the account code
            // accepts.
            if (RoleOfAccountName(cl.role) == Role::None)
                return Invalid(QStringLiteral("--role: неизвестная роль «%1», возможно: %2").arg(cl.role, AccountRoleNames().join(QStringLiteral(", "))));
        } else if (a == QLatin1String("--user")) {
            if (!value(&cl.user) || cl.user.isEmpty()) return Invalid(QStringLiteral("--user: не указано имя пользователя"));
        } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            if (!value(&v)) return Invalid(a + QStringLiteral(": не указана дата"));
            // The "dd" and "MM" parts need two digits, so a day or month written without its
            // leading zero does not parse and is refused.
            const QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid()) return Invalid(a + QStringLiteral(": неверная дата «%1», нужна ДД.ММ.ГГГГ").arg(v));
            (a == QLatin1String("--from") ? cl.from : cl.to) = d;
        } else if (a == QLatin1String("--kind")) {
            if (!value(&cl.kind)) return Invalid(QStringLiteral("--kind: не указан вид продукции"));
            if (!kKinds.contains(cl.kind)) return Invalid(QStringLiteral("--kind: %1, возможно: %2").arg(cl.kind, kKinds.join(QStringLiteral(", "))));
        } else if (a == QLatin1String("--month") || a == QLatin1String("--year")) {
            bool ok = false;
            if (!value(&v)) return Invalid(a + QStringLiteral(": не указано значение"));
            // Any integer is accepted here, including 0 or 13. The range checks wait for the mode,
            // because --what-if and monthOk check them differently.
            const int n = v.toInt(&ok);
            if (!ok) return Invalid(a + QStringLiteral(": не число: ") + v);
            if (a == QLatin1String("--month")) {
                cl.month = n;
                monthSeen = true;
            } else {
                cl.year = n;
                yearSeen = true;
            }
        } else if (a == QLatin1String("--out")) {
            if (!value(&cl.out)) return Invalid(QStringLiteral("--out: не указан файл"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return Invalid(QStringLiteral("неизвестный параметр ") + a);
        } else {
            // Positional arguments are the database and the server; how many were given is checked
            // after the loop.
            cl.positional << a;
        }
    }
    // With no mode the result is the window, so month, period and output options are refused here
    // rather than dropped without a word.
    if (cl.mode == CommandLine::Mode::Window) {
        if (monthSeen || yearSeen || !cl.out.isEmpty() || cl.from.isValid() || cl.to.isValid())
            return Invalid(QStringLiteral("--month, --year, --from, --to и --out нужны вместе с режимом (--export, --rebuild, "
                                          "--report, --print-timesheet, --payslips)"));
        if (!cl.user.isEmpty() || !cl.role.isEmpty())
            return Invalid(QStringLiteral("--user и --role нужны вместе с режимом командной строки"));
        if (cl.dryRun) return Invalid(QStringLiteral("--dry-run нужен только при --import"));
        return cl;
    }
    if (!cl.role.isEmpty() && cl.mode != CommandLine::Mode::AddUser) return Invalid(QStringLiteral("--role нужен только при --add-user"));
    if (cl.force && cl.mode != CommandLine::Mode::Close) return Invalid(QStringLiteral("--force нужен только при --close"));
    if (cl.dryRun && cl.mode != CommandLine::Mode::Import) return Invalid(QStringLiteral("--dry-run нужен только при --import"));
    // Zero or two positional arguments pass; anything beyond two is listed in the message.
    if (cl.positional.size() > 2) return Invalid(QStringLiteral("лишние аргументы: ") + cl.positional.mid(2).join(QLatin1Char(' ')));
    // a script's lone database name would silently give way to the default database on the default server
    if (cl.positional.size() == 1)
        return Invalid(QStringLiteral("укажите и базу, и сервер (или ни того, ни другого): «%1» без сервера не используется")
                           .arg(cl.positional.front()));
    // An import takes its dates and workers from the file, so the month, period and worker options
    // are refused. --out, when given, must name an .xlsx for the refused rows.
    if (cl.mode == CommandLine::Mode::Import) {
        if (monthSeen || yearSeen || cl.from.isValid() || cl.to.isValid() || cl.worker != 0 || !cl.workerName.isEmpty())
            return Invalid(QStringLiteral("--import entries берёт даты и работников из файла: --month, --year, --from, --to и --worker не нужны"));
        if (!cl.out.isEmpty() && !cl.out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            return Invalid(QStringLiteral("--out: отклонённые строки записываются в книгу .xlsx"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::WhatIf) {
        // --what-if needs the --from date of the new rates and refuses --to and --worker. --month
        // and --year are optional, but only as a pair.
        if (!cl.from.isValid() || cl.to.isValid() || cl.worker != 0 || !cl.workerName.isEmpty())
            return Invalid(QStringLiteral("--what-if: нужна дата новых расценок --from ДД.ММ.ГГГГ (и, если нужно, --month и --year)"));
        if (monthSeen != yearSeen) return Invalid(QStringLiteral("--what-if: --month и --year указываются вместе"));
        if (!monthSeen) {
            // Without --month, the entries are taken from the month before --from. A --from in
            // March gives February of the same year, and a --from in January gives December of the
            // year before, because addMonths(-1) carries the year.
            cl.month = cl.from.addMonths(-1).month();
            cl.year = cl.from.addMonths(-1).year();
        } else if (cl.month < 1 || cl.month > 12 || cl.year < 1900 || cl.year > 9999) {
            return Invalid(QStringLiteral("--what-if: неверный месяц %1.%2").arg(cl.month).arg(cl.year));
        }
        if (!cl.out.isEmpty() && !cl.out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            return Invalid(QStringLiteral("--out: расчёт записывается в книгу .xlsx"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::UpgradeDb) {
        // --upgrade-db refuses month, period and output options; the positional count was already
        // checked above.
        if (monthSeen || yearSeen || !cl.out.isEmpty() || cl.from.isValid() || cl.to.isValid())
            return Invalid(QStringLiteral("--upgrade-db принимает только базу и сервер"));
        return cl;
    }
    if (IsAccountMode(cl.mode)) {
        // Account modes refuse month, period, output and a worker number.
        if (monthSeen || yearSeen || !cl.out.isEmpty() || cl.from.isValid() || cl.to.isValid() || cl.worker != 0)
            return Invalid(QStringLiteral("учётные записи: нужны только имя пользователя, --role, --user, база и сервер"));
        // --add-user has no default role, so a missing --role is refused and the message lists the
        // role names.
        if (cl.mode == CommandLine::Mode::AddUser && cl.role.isEmpty())
            return Invalid(QStringLiteral("--add-user: укажите --role %1").arg(AccountRoleNames().join(QLatin1Char('|'))));
        return cl;
    }
    // Shared check for the month modes. It returns an empty string when --month and --year were
    // both given and SheetMonth accepts them, otherwise the message to return.
    const auto monthOk = [&]() -> QString {
        if (!monthSeen || !yearSeen) return QStringLiteral("укажите --month и --year");
        if (!timesheets::SheetMonth{cl.month, cl.year}.isValid())
            return QStringLiteral("неверный месяц %1.%2: месяц от 1 до 12, год четырьмя цифрами").arg(cl.month).arg(cl.year);
        return QString();
    };
    // Only month, report and export modes remain from here. A worker is accepted only by --explain
    // and --payslips, and --payslips further refuses a name below.
    if ((cl.worker != 0 || !cl.workerName.isEmpty()) && cl.mode != CommandLine::Mode::Explain && cl.mode != CommandLine::Mode::Payslips)
        return Invalid(QStringLiteral("--worker нужен только при --explain и --payslips"));
    if (cl.mode == CommandLine::Mode::Close || cl.mode == CommandLine::Mode::Open) {
        if (const QString bad = monthOk(); !bad.isEmpty()) return Invalid(bad);
        if (cl.from.isValid() || cl.to.isValid() || !cl.out.isEmpty() || !cl.what.isEmpty())
            return Invalid(QStringLiteral("--close и --open: нужны только --month, --year (и --force при --close)"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::Check || cl.mode == CommandLine::Mode::Explain) {
        if (const QString bad = monthOk(); !bad.isEmpty()) return Invalid(bad);
        if (cl.from.isValid() || cl.to.isValid()) return Invalid(QStringLiteral("--from и --to нужны только отчётам"));
        // --check prints its findings to stdout, and its exit code tells whether any were found,
        // so an output file is refused.
        if (cl.mode == CommandLine::Mode::Check && !cl.out.isEmpty()) return Invalid(QStringLiteral("--check пишет список в stdout, --out не нужен"));
        // --explain needs one worker, as a number or a name. A name is resolved to a number only
        // after connecting, from the month's sheets.
        if (cl.mode == CommandLine::Mode::Explain && cl.worker == 0 && cl.workerName.isEmpty())
            return Invalid(QStringLiteral("укажите --worker НОМЕР или ФИО"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::Report) {
        if (!kReports.contains(cl.what))
            return Invalid(QStringLiteral("неизвестный отчёт «%1», возможно: %2").arg(cl.what, kReports.join(QStringLiteral(", "))));
        // Both ends are required. RunCommandLine passes them to readerFor, which chooses the
        // connection for the period's reads.
        if (!cl.from.isValid() || !cl.to.isValid()) return Invalid(QStringLiteral("укажите --from и --to (ДД.ММ.ГГГГ)"));
        // the period runs from its first day up to the day after its last: it must hold a day
        if (cl.from >= cl.to)
            return Invalid(QStringLiteral("--from %1 не раньше --to %2: период пуст (--to — день после последнего дня периода)")
                               .arg(cl.from.toString(QStringLiteral("dd.MM.yyyy")), cl.to.toString(QStringLiteral("dd.MM.yyyy"))));
        if (cl.out.isEmpty()) return Invalid(QStringLiteral("укажите --out ФАЙЛ.pdf"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::PrintTimesheet) {
        if (const QString bad = monthOk(); !bad.isEmpty()) return Invalid(bad);
        if (cl.out.isEmpty()) return Invalid(QStringLiteral("укажите --out ФАЙЛ.pdf"));
        return cl;
    }
    if (cl.mode == CommandLine::Mode::Payslips) {
        if (const QString bad = monthOk(); !bad.isEmpty()) return Invalid(bad);
        if (cl.from.isValid() || cl.to.isValid()) return Invalid(QStringLiteral("--from и --to нужны только отчётам"));
        // Only a .pdf suffix, in any letter case, is accepted; an empty --out has an empty suffix
        // and fails the same test.
        if (cl.out.isEmpty() || QFileInfo(cl.out).suffix().toLower() != QLatin1String("pdf"))
            return Invalid(QStringLiteral("укажите --out ФАЙЛ.pdf"));
        // a name would otherwise print everyone's payslips
        if (!cl.workerName.isEmpty()) return Invalid(QStringLiteral("--worker: «%1» не номер работника").arg(cl.workerName));
        return cl;
    }
    // the accruals for accounting: a month, or a period (an advance) from its first day to the day after its last
    if (cl.mode == CommandLine::Mode::Export && cl.what == QLatin1String("accruals")) {
        // Accruals take either a month or a period, never both. Giving either --from or --to
        // switches to the period form, which then needs both.
        if (cl.from.isValid() || cl.to.isValid()) {
            if (monthSeen || yearSeen) return Invalid(QStringLiteral("начисления: укажите либо --month и --year, либо --from и --to"));
            if (!cl.from.isValid() || !cl.to.isValid()) return Invalid(QStringLiteral("укажите --from и --to (ДД.ММ.ГГГГ)"));
            // Periods are half-open, so a single day D is written as --from D --to D+1. Equal or
            // reversed dates are refused as an empty period.
            if (cl.from >= cl.to)
                return Invalid(QStringLiteral("--from %1 не раньше --to %2: период пуст (--to — день после последнего дня периода)")
                                   .arg(cl.from.toString(QStringLiteral("dd.MM.yyyy")), cl.to.toString(QStringLiteral("dd.MM.yyyy"))));
        } else if (const QString bad = monthOk(); !bad.isEmpty()) {
            return Invalid(bad);
        }
        // Only csv and xlsx suffixes pass, in any letter case; an empty --out has an empty suffix
        // and is refused too.
        const QString suffix = QFileInfo(cl.out).suffix().toLower();
        if (cl.out.isEmpty() || (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx")))
            return Invalid(QStringLiteral("укажите --out ФАЙЛ.csv или ФАЙЛ.xlsx"));
        return cl;
    }
    // What remains is --export of a sheet or --rebuild, each checking its what against its own
    // list.
    const QStringList& kinds = cl.mode == CommandLine::Mode::Export ? kSheets : kRebuilds;
    if (!kinds.contains(cl.what))
        return Invalid(QStringLiteral("неизвестный табель «%1», возможно: %2").arg(cl.what, kinds.join(QStringLiteral(", "))));
    if (const QString bad = monthOk(); !bad.isEmpty()) return Invalid(bad);
    if (cl.mode == CommandLine::Mode::Export && cl.out.isEmpty()) return Invalid(QStringLiteral("укажите --out ФАЙЛ.xlsx"));
    // --rebuild produces no file, so --out is refused.
    if (cl.mode == CommandLine::Mode::Rebuild && !cl.out.isEmpty()) return Invalid(QStringLiteral("--out не нужен при --rebuild"));
    if (cl.positional.size() > 2) return Invalid(QStringLiteral("лишние аргументы: ") + cl.positional.mid(2).join(QLatin1Char(' ')));
    return cl;
}

// The build date is packed as the decimal number year*10000 + month*100 + day and split apart by
// division and remainder. The time is seconds since midnight, so 45296 becomes 12:34:56.
QString VersionText() {
    const BuildStamp b = ProgramBuildStamp();
    const QDate day(b.date / 10000, b.date / 100 % 100, b.date % 100);
    const QTime at = QTime(0, 0).addSecs(b.time);
    return QStringLiteral("tabel %1 (сборка %2 %3)")
        .arg(QStringLiteral(TABEL_VERSION), day.toString(QStringLiteral("dd.MM.yyyy")), at.toString(QStringLiteral("HH:mm:ss")));
}

// The usage text printed by --help. The modes, options and exit codes it lists are the ones
// ParseCommandLine and RunCommandLine enforce, so it has to change along with them.
QString HelpText() {
    return QStringLiteral(
        "Табель: учёт выработки и сдельной оплаты.\n"
        "\n"
        "  tabel [<база> <сервер>]\n"
        "      окно программы (без аргументов: база vemra_erp на localhost)\n"
        "  tabel --export <табель> --month M --year Y --out ФАЙЛ.xlsx [<база> <сервер>]\n"
        "      табель за месяц в книгу Excel; <табель>: shifts (по сменам), piecework (сделка),\n"
        "      maintenance (хоз. работы), average (ср. сдельная), general (общий), salary (общий ЗП),\n"
        "      groups-maintenance, groups-average (по номенклатурным группам), t13 (форма Т-13)\n"
        "  tabel --export accruals --month M --year Y --out ФАЙЛ.csv|ФАЙЛ.xlsx [<база> <сервер>]\n"
        "  tabel --export accruals --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ --out ФАЙЛ.csv|ФАЙЛ.xlsx [<база> <сервер>]\n"
        "      начисления для бухгалтерии: по работнику и виду начисления дни, часы и сумма, итог сходится\n"
        "      с общим табелем ЗП; за месяц или за период (аванс; --to — день после последнего дня)\n"
        "  tabel --import entries ФАЙЛ.csv|ФАЙЛ.xlsx [--dry-run] [--out ОТКАЗЫ.xlsx] [<база> <сервер>]\n"
        "      записи смен из файла (CSV в UTF-8 с разделителем «;» или первый лист книги; столбцы\n"
        "      Дата, Смена, Работник, Операция, Количество, Брак, Часы): весь файл одной транзакцией,\n"
        "      только если ни одна строка не отклонена; отклонённые строки с номерами — в stdout;\n"
        "      --dry-run только проверяет; --out — отклонённые строки ещё и книгой\n"
        "  tabel --what-if ФАЙЛ.csv|ФАЙЛ.xlsx --from ДД.ММ.ГГГГ [--month M --year Y] [--out РАСЧЁТ.xlsx] [<база> <сервер>]\n"
        "      что будет при пересмотре расценок: новые нормативы из файла (столбцы Операция, Норматив, Цена,\n"
        "      Премия; строка на норматив) с даты --from; записи прошлого месяца (или --month/--year) по этим\n"
        "      операциям по новым расценкам с их множителями; изменение по работникам, группам и всего;\n"
        "      ничего не записывает; --out — ещё и книгой\n"
        "  tabel --rebuild shifts|hours --month M --year Y [<база> <сервер>]\n"
        "      перестроить строки табеля за месяц: по сменам из журнала или по часам хоз. работ и ср. сдельной\n"
        "  tabel --report workers|workers-detail|products|products-detail --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ\n"
        "        [--kind all|finished|blanks] --out ФАЙЛ.pdf [<база> <сервер>]\n"
        "      отчёт за период (с первого дня по день после последнего) в PDF\n"
        "  tabel --print-timesheet --month M --year Y --out ФАЙЛ.pdf [<база> <сервер>]\n"
        "      печатный табель за месяц в PDF\n"
        "  tabel --payslips --month M --year Y [--worker ID] --out ФАЙЛ.pdf [<база> <сервер>]\n"
        "      расчетные листки за месяц в PDF: по каждому работнику общего табеля ЗП (или одному) дни и часы,\n"
        "      начисления по видам, сумма месяца и суммы по дням\n"
        "  tabel --print-t13 --month M --year Y --out ФАЙЛ.pdf [<база> <сервер>]\n"
        "      табель учёта рабочего времени по форме Т-13 в PDF\n"
        "  tabel --check --month M --year Y [<база> <сервер>]\n"
        "      проверка месяца перед расчётом: список находок в stdout; код 0, только если ничего не найдено\n"
        "  tabel --close --month M --year Y [--force] [<база> <сервер>]\n"
        "      закрыть месяц: проверка идёт в той же транзакции; с находками они выводятся в stdout, код 1 и\n"
        "      месяц не закрыт, если не указан --force (только администраторы)\n"
        "  tabel --open --month M --year Y [<база> <сервер>]\n"
        "      открыть закрытый месяц для изменений (только администраторы)\n"
        "  tabel --explain --worker НОМЕР|ФИО --month M --year Y [--out ФАЙЛ.xlsx] [<база> <сервер>]\n"
        "      из чего сложились суммы и часы работника за месяц (все табели), текстом или в книгу Excel;\n"
        "      работник - номер или ФИО, как в табелях месяца (\"Иванов И.И.\"); доля бригадного наряда - с расчётом\n"
        "      всего распределения (сумма бригады, способ, часы, ставки, КТУ, округление и остаток)\n"
        "  tabel --upgrade-db <база> <сервер>\n"
        "      подготовить существующую базу предприятия: настройки, индексы, ключ табеля, служебные строки,\n"
        "      закрытие месяцев и история изменений; показывает, что добавлено и что заменено, повторный запуск безопасен\n"
        "  tabel --add-user ЛОГИН --role administrators|foremen|planners|warehouse [<база> <сервер>]\n"
        "      создать личную учётную запись на сервере в группе роли программы (выполняет владелец базы)\n"
        "  tabel --set-password ЛОГИН [<база> <сервер>]\n"
        "      сменить пароль пользователя программы\n"
        "      пароль: на терминале спрашивается дважды, скрыто; иначе одна строка стандартного ввода\n"
        "  tabel --drop-user ЛОГИН [<база> <сервер>]\n"
        "      удалить учётную запись (его записи в истории изменений остаются; последнего администратора нельзя)\n"
        "  tabel --list-users [<база> <сервер>]\n"
        "      пользователи программы: логин, роль, разрешён ли вход, срок пароля (через табуляцию)\n"
        "  --user ЛОГИН (в любом режиме командной строки)\n"
        "      подключиться под личной учётной записью: без пароля, если сервер его не требует или он есть\n"
        "      в ~/.pgpass (PGPASSFILE); иначе пароль спрашивается на терминале, скрыто, или читается одной\n"
        "      строкой стандартного ввода (при --add-user и --set-password: до нового пароля)\n"
        "  tabel --version\n"
        "      версия программы и дата сборки\n"
        "  tabel --help\n"
        "\n"
        "Код возврата: 0 - успех; 1 - выгрузка, перестройка, отчёт, подготовка базы или изменение учётной\n"
        "записи не удались или отклонены (для --check: что-то найдено); 2 - неверные аргументы; 3 - нет\n"
        "подключения к базе (в том числе неверный пароль) или версия программы не подходит к базе.\n"
        "Ошибки выводятся в stderr.\n");
}

// Runs one parsed command and returns the process exit code. Help, version and invalid input are
// answered without touching the database.
int RunCommandLine(const CommandLine& cl) {
    switch (cl.mode) {
    case CommandLine::Mode::Help:
        std::fputs(HelpText().toUtf8().constData(), stdout);
        return ExitOk;
    case CommandLine::Mode::Version:
        std::fputs((VersionText() + QLatin1Char('\n')).toUtf8().constData(), stdout);
        return ExitOk;
    case CommandLine::Mode::Invalid:
        Err(cl.error + QStringLiteral(" (tabel --help)"));
        return ExitUsage;
    case CommandLine::Mode::Window:
        // Window mode is not a command-line run, so reaching here with it is a usage error.
        return ExitUsage;
    default:
        break;
    }
    // The positional database and server are checked before any connection attempt, and a bad pair
    // is a usage error.
    if (const QString bad = ConnectionArgumentsError(cl.positional); !bad.isEmpty()) {
        Err(bad);
        return ExitUsage;
    }
    // messages of the shared code (the workbook bridge) go to standard error as one line each
    SetMessageHandler([](const QString& text, const QString&, int flags) {
        Err(text);
        return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK);
    });
    // a login that can never be a person's is refused before any password is asked
    if (IsAccountMode(cl.mode) && cl.mode != CommandLine::Mode::ListUsers) {
        if (const QString bad = LoginError(cl.login); !bad.isEmpty()) {
            Err(bad);
            return ExitFailed;
        }
    }
    db::Connection conn;
    std::optional<ConnectionOptions> standby;
    // Connect has already printed its own message, so its code, ExitUsage or ExitNoDatabase, is
    // returned as it is.
    if (const int code = Connect(conn, cl, &standby); code != ExitOk) return code;
    // Account modes run straight after connecting, without the version check.
    if (IsAccountMode(cl.mode)) {
        conn.setApplicationName(QStringLiteral("tabel (command line)"));
        return RunAccounts(conn, cl);
    }
    if (cl.mode == CommandLine::Mode::UpgradeDb) {
        conn.setApplicationName(QStringLiteral("tabel (upgrade)"));
        try {
            // The upgrade takes the place of the version check that the remaining modes run, and
            // every branch of this block returns.
            const UpgradeReport report = UpgradeDatabase(conn, ProgramBuildStamp());
            // Nothing added and nothing replaced means the database was already prepared, and that
            // still counts as success.
            if (report.added.isEmpty() && report.replaced.isEmpty())
                std::fputs("Ничего не добавлено: база уже готова к работе программы.\n", stdout);
            for (const QString& a : report.added) std::fputs((QStringLiteral("Добавлено: ") + a + QLatin1Char('\n')).toUtf8().constData(), stdout);
            for (const QString& r : report.replaced) std::fputs((QStringLiteral("Заменено: ") + r + QLatin1Char('\n')).toUtf8().constData(), stdout);
            return ExitOk;
        } catch (const NewerDatabase& r) {
            Err(r.text());
            return ExitNoDatabase;
        } catch (const db::Refused& r) {
            // The detail, when there is one, is added in parentheses on the same line.
            Err(r.detail().isEmpty() ? r.text() : r.text() + QStringLiteral(" (") + r.detail() + QLatin1Char(')'));
            return ExitFailed;
        } catch (const db::DbError& e) {
            // the rows that stop it are listed line by line, as the server wrote them
            if (e.sqlState() == QLatin1String("TB002"))
                std::fprintf(stderr, "tabel: %s\n", e.serverText().trimmed().toUtf8().constData());
            else
                Err(db::DescribeError(e).full());
            return ExitFailed;
        }
    }
    try {
        // Every remaining mode needs the program to match the database version, and a refusal ends
        // the run before anything is read.
        CheckVersion(conn, ProgramBuildStamp());
    } catch (const db::Refused& r) {
        // A newer database is recognised by its exact text. Any other refusal is shown from its
        // second line on, since section() with only a start index keeps the rest of the text.
        Err(r.text() == kNewerProgramText
                ? QStringLiteral("версия программы не соответствует базе данных (в базе записана более новая)")
                : QStringLiteral("не удалось проверить версию программы: ") + r.text().section(QLatin1Char('\n'), 1));
        return ExitNoDatabase;
    }
    conn.setApplicationName(QStringLiteral("tabel (command line)"));
    // Built from cl.month and cl.year even in modes that have no month, such as import and the
    // period report, where it is not used.
    const timesheets::SheetMonth month{cl.month, cl.year};
    // the reads of ended or closed months go to the standby when the settings name one
    db::Connection standbyConn;
    // ReaderFor returns either conn or standbyConn for reads of [first, next). When it fills in
    // why, that reason is printed and the read goes on with the connection it returned.
    const auto readerFor = [&](const QDate& first, const QDate& next) -> db::Connection& {
        QString why;
        db::Connection& r = ReaderFor(conn, standbyConn, standby, first, next, &why);
        if (!why.isEmpty()) Err(why);
        // Only the standby connection gets this application name, set each time it is chosen.
        if (&r == &standbyConn) standbyConn.setApplicationName(QStringLiteral("tabel (command line, standby)"));
        return r;
    };
    // A month's reads run from month.first() up to month.next(), the same half-open rule that the
    // periods follow.
    const auto monthReader = [&]() -> db::Connection& { return readerFor(month.first(), month.next()); };
    try {
        if (cl.mode == CommandLine::Mode::Import) {
            // Import writes through conn and never through the standby, because it changes data.
            const entryimport::Table table = entryimport::ReadTableFile(cl.in);
            const entryimport::ImportResult r =
                entryimport::ImportEntries(conn, table, QFileInfo(cl.in).fileName(), cl.dryRun);
            // The refusals workbook is written before the result is printed, whether or not any
            // row was refused.
            if (!cl.out.isEmpty()) entryimport::WriteRefusalsWorkbook(r.refusals, cl.out);
            QTextStream out(stdout);
            for (const QString& line : entryimport::RefusalLines(r.refusals)) out << line << '\n';
            // Any refused row means nothing was written, and the run fails after listing every
            // refusal.
            if (!r.refusals.isEmpty()) {
                out << QStringLiteral("Отклонено строк: %1; ничего не записано.\n").arg(r.refusals.size());
                return ExitFailed;
            }
            // r.written tells a real import from --dry-run, and both messages count r.entries.
            out << (r.written ? QStringLiteral("Записано позиций: %1.\n") : QStringLiteral("Проверено позиций: %1; ошибок нет, ничего не записано (--dry-run).\n"))
                       .arg(r.entries.size());
            return ExitOk;
        }
        if (cl.mode == CommandLine::Mode::WhatIf) {
            const entryimport::Table table = entryimport::ReadTableFile(cl.in);
            QList<QPair<int, QStringList>> rows;
            // Each row goes to the revision code with its source line number, so that a refusal
            // can name the line.
            for (const entryimport::Table::Row& r : table.rows) rows.append({r.line, r.cells});
            QStringList refusals;
            const refbooks::Revision revision = refbooks::RevisionFromTable(conn, table.header, rows, cl.from, refusals);
            QTextStream out(stdout);
            for (const QString& line : refusals) out << line << '\n';
            if (!refusals.isEmpty()) {
                out << QStringLiteral("Отклонено строк: %1; расчёт не сделан.\n").arg(refusals.size());
                return ExitFailed;
            }
            // The what-if calculation reads through conn. Its text is printed and flushed before
            // the workbook, if any, is written.
            const refbooks::WhatIf w = refbooks::ComputeWhatIf(conn, revision, month);
            for (const QString& line : refbooks::WhatIfText(w)) out << line << '\n';
            out.flush();
            if (!cl.out.isEmpty()) refbooks::WriteWhatIfFile(w, cl.out);
            return ExitOk;
        }
        if (cl.mode == CommandLine::Mode::Close || cl.mode == CommandLine::Mode::Open) {
            if (cl.mode == CommandLine::Mode::Open) {
                // Reopening runs no check and prints nothing. A refusal, for example for a user
                // who is not an administrator, reaches the outer handler.
                monthclose::ReopenMonth(conn, month);
                return ExitOk;
            }
            // the check runs in the close's own transaction: without --force any finding keeps the month
            // open, and what was found goes to standard output as --check writes it
            static const QList<monthclose::Finding> none;
            try {
                const QList<monthclose::Finding> found = monthclose::CloseMonth(conn, month, cl.force ? nullptr : &none);
                QTextStream out(stdout);
                // With --force the month closes, and the findings it passed over are still listed.
                monthclose::WriteFindings(out, found);
                return ExitOk;
            } catch (const monthclose::FindingsChanged& e) {
                QTextStream out(stdout);
                monthclose::WriteFindings(out, e.found());
                out << QStringLiteral("Проверка месяца %1: замечаний %2; месяц не закрыт (--force закроет его всё равно)\n")
                           .arg(month.title())
                           .arg(e.found().size());
                return ExitFailed;
            }
        }
        if (cl.mode == CommandLine::Mode::Rebuild) {
            // The rebuild runs on conn and never on the standby, because it rewrites the month's
            // rows. The LongStatements object stays alive until the function returns.
            db::LongStatements longer(conn);
            if (cl.what == QLatin1String("shifts")) timesheets::RebuildShiftRows(conn, month);
            else timesheets::RebuildHourRows(conn, month);
            return ExitOk;
        }
        if (cl.mode == CommandLine::Mode::Check) {
            QTextStream out(stdout);
            // RunCheck's return value is used as the exit code, so any finding makes the run fail,
            // as the help text says.
            return monthclose::RunCheck(monthReader(), month, out);
        }
        if (cl.mode == CommandLine::Mode::Explain) {
            QTextStream out(stdout);
            qint64 worker = cl.worker;
            if (!cl.workerName.isEmpty()) {
                // The name is looked up in the month's sheets and must match exactly one worker.
                // With several matches their ids are listed, so the command can be run again with
                // --worker.
                const std::vector<qint64> named = monthclose::WorkersNamed(monthReader(), cl.workerName, month);
                if (named.size() != 1) {
                    QStringList ids;
                    for (qint64 id : named) ids << QString::number(id);
                    Err(named.empty() ? QStringLiteral("в табелях за %1 нет работника «%2»").arg(month.title(), cl.workerName)
                                      : QStringLiteral("работников «%1» в табелях несколько (%2): укажите --worker НОМЕР")
                                            .arg(cl.workerName, ids.join(QStringLiteral(", "))));
                    return ExitFailed;
                }
                worker = named.front();
            }
            // RunExplain writes the explanation as text to out, or to the workbook named by
            // cl.out, and its return value is the exit code.
            return monthclose::RunExplain(monthReader(), worker, month, cl.out, out);
        }
        if (cl.mode == CommandLine::Mode::PrintTimesheet)
            return WritePdfTo(cl.out, [&](const QString& path) {
                if (cl.what == QLatin1String("t13")) reports::PrintT13Pdf(monthReader(), month, path);
                else reports::PrintTimesheetPdf(monthReader(), month, path);
            });
        if (cl.mode == CommandLine::Mode::Payslips) {
            reports::Payslips slips;
            try {
                // The payslips are computed before WritePdfTo is called, so a refusal here leaves
                // no temporary folder behind. A cl.worker of 0 passes nullopt, which means every
                // worker.
                slips = reports::ComputePayslips(monthReader(), month, cl.worker ? std::optional<qint64>(cl.worker) : std::nullopt);
            } catch (const db::Refused& r) {
                Err(QStringLiteral("расчетные листки не записаны: ") + r.text());
                return ExitFailed;
            }
            return WritePdfTo(cl.out, [&](const QString& path) { reports::WritePayslipsPdf(slips, path); });
        }
        if (cl.mode == CommandLine::Mode::Report) {
            // kReports was checked at parse time, so the last branch can only be products-detail.
            const reports::PeriodReport which = cl.what == QLatin1String("workers")          ? reports::PeriodReport::Workers
                                                : cl.what == QLatin1String("workers-detail") ? reports::PeriodReport::WorkersDetail
                                                : cl.what == QLatin1String("products")       ? reports::PeriodReport::Products
                                                                                             : reports::PeriodReport::ProductsDetail;
            const reports::ProductKind kind = cl.kind == QLatin1String("finished") ? reports::ProductKind::Finished
                                              : cl.kind == QLatin1String("blanks") ? reports::ProductKind::Blanks
                                                                                   : reports::ProductKind::All;
            // The pages are prepared before any file is touched; only writing them goes through
            // WritePdfTo.
            const reports::PreparedReport pages = reports::PreparePeriodReport(readerFor(cl.from, cl.to), which, cl.from, cl.to, kind);
            return WritePdfTo(cl.out, [&](const QString& path) { reports::WritePdf(pages, path); });
        }
        if (cl.what == QLatin1String("accruals")) {
            try {
                // A valid --from means the period form was chosen at parse time; otherwise the
                // month form was.
                const timesheets::Accruals a = cl.from.isValid() ? timesheets::ComputeAccruals(readerFor(cl.from, cl.to), cl.from, cl.to)
                                                                 : timesheets::ComputeAccruals(monthReader(), month);
                // Accruals are written straight to cl.out, without the temporary-folder step that
                // the sheets and PDFs use.
                timesheets::WriteAccruals(a, cl.out);
            } catch (const db::Refused& r) {
                Err(QStringLiteral("начисления не записаны: ") + r.text());
                return ExitFailed;
            }
            return ExitOk;
        }
        // Every remaining case is --export of a named sheet, read through the month's connection.
        return ExportTo(monthReader(), cl.what, month, cl.out);
    } catch (const std::exception& e) {
        // Anything not handled above, including errors from ReadTableFile or the revision code,
        // becomes one described line and ExitFailed.
        Err(db::DescribeError(e).full());
        return ExitFailed;
    }
}

}  // namespace app
