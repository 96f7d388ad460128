#include "app/Startup.h"
#include "app/ConnectionString.h"
#include "app/Messages.h"
#include "app/Unit6.h"
#include "db/DbError.h"

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

QString ErrorText(const std::exception& e) {
    if (const auto* de = dynamic_cast<const db::DbError*>(&e)) return de->serverText();
    return QString::fromUtf8(e.what());
}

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
    try {
        dm.ADO_DB.close();
        dm.ADO_DB.open(BuildConnectionString(args));
        return true;
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("Подключение к БД отсутсвует!!!"), QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
        return false;
    }
}

}  // namespace app
