// The program's entry: the journal window creates the data module, the connection and the login window.
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "db/LocalZone.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/ui/MessageBox.h"

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv) {
    db::PinLocalZone();
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    // "--personal" belongs to the window mode, which the window reads from its arguments
    QStringList modeArgs = raw;
    const bool personal = modeArgs.removeAll(app::kPersonalFlag) > 0;
    app::CommandLine cl = app::ParseCommandLine(modeArgs);
    if (personal && cl.mode != app::CommandLine::Mode::Window && cl.mode != app::CommandLine::Mode::Invalid &&
        cl.mode != app::CommandLine::Mode::Help && cl.mode != app::CommandLine::Mode::Version) {
        cl.mode = app::CommandLine::Mode::Invalid;
        cl.error = QStringLiteral("--personal только для окна программы");
    }
    if (cl.mode != app::CommandLine::Mode::Window) {
        // month-end scripts: no window, no message box, no display needed; the fonts of the printed
        // reports come from the offscreen platform
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // a script reads one line of error from standard error: the toolkit's notes are not for it
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "tabel: %s\n", qPrintable(text));
        });
        QGuiApplication core(argc, argv);
        QGuiApplication::setOrganizationName(QStringLiteral("tabel"));
        QGuiApplication::setApplicationName(QStringLiteral("tabel"));
        if (QLocale::system().language() == QLocale::C) QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        return app::RunCommandLine(cl);
    }
    app::Application a(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tabel"));
    QApplication::setApplicationName(QStringLiteral("tabel"));
    ui::InstallMessageBoxes();
    app::InstallQtTranslations(a);
    // the interface is Russian: a desktop without a language of its own gets Russian numbers and dates
    if (QLocale::system().language() == QLocale::C) QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList args = QApplication::arguments();
    args.removeFirst();

    TForm1 journal(args);
    if (!journal.connected()) return 1;  // the message has been shown; no other window appears
    Form23->show();
    return a.exec();
}
