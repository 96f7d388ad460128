#include "app/Password.h"
#include "db/DbError.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace app {

namespace {

// The terminal's settings while the echo is off, put back if the person interrupts the typing.
struct termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;

extern "C" void RestoreEchoAndStop(int sig) {
    if (g_echoOff) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// One line of standard input without its line end, read byte by byte so that nothing after it is
// taken from the input (a second password may follow); nothing when the input has ended at once.
std::optional<QByteArray> ReadLine() {
    QByteArray line;
    char c;
    ssize_t n;
    bool any = false;
    while ((n = ::read(STDIN_FILENO, &c, 1)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        any = true;
        if (c == '\n') break;
        line.append(c);
    }
    if (!any) return std::nullopt;
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// Writes to the controlling terminal (standard error when there is none), so that a script's
// captured output never holds the prompts.
void ToTerminal(const QByteArray& text) {
    const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const int to = fd >= 0 ? fd : STDERR_FILENO;
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(to, text.constData() + done, size_t(text.size() - done));
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += n;
    }
    if (fd >= 0) ::close(fd);
}

std::optional<QByteArray> ReadHidden(const QString& prompt) {
    // the echo goes off before the prompt shows, so that nothing typed after the prompt is ever echoed
    struct termios hidden;
    const bool canHide = tcgetattr(STDIN_FILENO, &g_saved) == 0;
    void (*previous)(int) = SIG_DFL;
    if (canHide) {
        hidden = g_saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        hidden.c_lflag |= ECHONL;
        previous = std::signal(SIGINT, RestoreEchoAndStop);
        g_echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    ToTerminal(prompt.toUtf8() + ' ');
    const std::optional<QByteArray> line = ReadLine();
    if (canHide) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_echoOff = 0;
        std::signal(SIGINT, previous);
    }
    return line;
}

}  // namespace

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<QString> ReadPassword(const QString& prompt) {
    const std::optional<QByteArray> line = StdinIsTerminal() ? ReadHidden(prompt) : ReadLine();
    if (!line) return std::nullopt;
    return QString::fromUtf8(*line);
}

QString ReadNewPassword() {
    const std::optional<QString> first = ReadPassword(QStringLiteral("Пароль:"));
    if (!first) throw db::Refused(QStringLiteral("Пароль не введён: стандартный ввод пуст."));
    if (StdinIsTerminal()) {
        const std::optional<QString> again = ReadPassword(QStringLiteral("Повторите пароль:"));
        if (!again || *again != *first) throw db::Refused(QStringLiteral("Пароли не совпадают; ничего не изменено."));
    }
    return *first;
}

}  // namespace app
