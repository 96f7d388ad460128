/*
 * Sets up the windowed application: its icon, Qt's own texts in Russian loaded from the Qt
 * installation's translations directory, and event dispatch that catches exceptions escaping any
 * handler.
 */
#include "app/Startup.h"
#include "windows/ui/Messages.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(QIcon(QStringLiteral(":/tabel.png")));
}

bool InstallQtTranslations(QCoreApplication& app) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qt = new QTranslator(&app);
    // On a failed load the translator is deleted at once, so nothing is installed and the caller
    // only gets false.
    if (!qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete qt;
        return false;
    }
    app.installTranslator(qt);
    return true;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowUnhandled(&e);
    } catch (...) {
        ShowUnhandled(nullptr);  // not a standard error: an empty message
    }
    // After an exception has been shown, the event counts as unhandled and the event loop keeps
    // running.
    return false;
}

}  // namespace app
