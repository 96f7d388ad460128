#include "app/Startup.h"
#include "db/ConnectionString.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/DbError.h"
#include "db/ErrorText.h"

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
    if (!qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete qt;
        return false;
    }
    app.installTranslator(qt);
    return true;
}

QString ErrorText(const std::exception& e) { return db::DescribeError(e).full(); }

void ShowUnhandled(const std::exception* e) {
    ShowMessage(e ? ErrorText(*e) : QString(), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowUnhandled(&e);
    } catch (...) {
        ShowUnhandled(nullptr);  // not a standard error: an empty message
    }
    return false;
}

bool ConnectDataModule(TDataModule6& dm, const QStringList& args) {
    const ConnectionTarget target = TargetOf(args);
    QString reason = ConnectionArgumentsError(args);
    if (reason.isEmpty()) {
        try {
            dm.ADO_DB.close();
            dm.ADO_DB.open(BuildConnectionString(args));
            return true;
        } catch (const db::DbError& e) {
            reason = e.serverText().simplified();
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what()).simplified();
        }
    }
    ShowMessage(QStringLiteral("Подключение к БД отсутсвует!!!\nБаза данных «%1» на сервере «%2»: %3")
                    .arg(target.database, target.server, reason),
                QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace app
