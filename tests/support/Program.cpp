/*
 * Runs the built program as a child process in one of two ways: through QProcess with piped input,
 * or on a pseudo-terminal driven by a prompt-and-answer script. Both ways clear the display
 * variables, so the program starts without a screen. Both fill a ProgramRun whose code stays -1
 * when the run crashed, timed out or never started.
 */
#include "Program.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

ProgramRun RunProgram(const QStringList& args, const QString& program) { return RunProgram(args, ProgramInput{}, program); }

ProgramRun RunProgram(const QStringList& args, const ProgramInput& input, const QString& program) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Splits at the first '=': "A=b=c" sets A to "b=c", and a later entry for the same name
    // replaces an earlier one.
    for (const QString& e : input.env) env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(program.isEmpty() ? QStringLiteral(TABEL_PROGRAM) : program, args);
    ProgramRun r;
    // When the program fails to start, nothing is written and waitForFinished fails, so the run
    // comes back with code -1.
    if (p.waitForStarted()) {
        p.write(input.stdinText);
        p.closeWriteChannel();  // a program that reads its input finds its end, never waits
    }
    // After 120 s the program is killed and the run returns with code -1 and no output.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ProgramRun RunOnTerminal(const QStringList& args, const QList<QPair<QString, QByteArray>>& dialogue) {
    // argv8 owns the UTF-8 bytes that the char* array points into, so it must stay alive until
    // execv.
    std::vector<QByteArray> argv8{QByteArray(TABEL_PROGRAM)};
    for (const QString& a : args) argv8.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argv8) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun r;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return r;
    if (pid == 0) {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execv(argv[0], argv.data());
        // Reached only when execv fails; the parent then sees 127 as the exit code.
        _exit(127);
    }
    QByteArray shown;
    qsizetype seen = 0;  // the part of the output the dialogue has answered
    int step = 0;
    const QDeadlineTimer deadline(60000);
    for (;;) {
        if (step < dialogue.size()) {
            const QByteArray prompt = dialogue[step].first.toUtf8();
            // Searches only past the last answered prompt, so a prompt text that shows up twice is
            // answered once for each time it appears.
            const qsizetype at = shown.indexOf(prompt, seen);
            if (at >= 0) {
                seen = at + prompt.size();
                const QByteArray answer = dialogue[step].second + '\n';
                if (::write(master, answer.constData(), size_t(answer.size())) < 0) break;
                ++step;
                continue;
            }
        }
        pollfd pfd{master, POLLIN, 0};
        // Waits at most 1 s at a time, so the 60 s deadline is checked again at least once a
        // second.
        const int ready = ::poll(&pfd, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (deadline.hasExpired()) break;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // the program has ended: the terminal is gone
        shown.append(buf, n);
    }
    // A program that outlived the deadline is killed, so that waitpid cannot block on it.
    if (deadline.hasExpired()) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = QString::fromUtf8(shown);
    if (step < dialogue.size()) r.err = QStringLiteral("no prompt «%1»").arg(dialogue[step].first);
    return r;
}

}  // namespace testsupport
