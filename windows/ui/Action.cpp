/*
 * Failures of user actions are turned into text by db::DescribeError and shown with
 * app::ShowMessage: a refusal uses its own caption, and a save failure gets a fixed heading.
 * RunAction and RunSave answer true only when the action returned without throwing a
 * std::exception. After an export, TellWhereSaved puts the saved path on the status line and shows
 * the notice of an unopened workbook.
 */
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "core/excel/ExcelBridge.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "windows/ui/StatusLine.h"

#include <QApplication>
#include <QDir>

namespace ui {

QString ErrorText(const std::exception& e) { return db::DescribeError(e).full(); }

void ShowError(const std::exception* e) {
    // A null e gives a null cast, so the box shows empty text under "Ошибка".
    const auto* refused = dynamic_cast<const db::Refused*>(e);
    app::ShowMessage(e ? ErrorText(*e) : QString(), refused ? refused->caption() : QStringLiteral("Ошибка"),
                     app::MB_OK | app::MB_ICONERROR);
}

void ShowSaveError(const std::exception& e) {
    app::ShowMessage(QStringLiteral("Невозможно сохранить данные в БД!\n") + ErrorText(e), QStringLiteral("Ошибка"),
                     app::MB_OK | app::MB_ICONERROR);
}

bool RunSave(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowSaveError(e);
    }
    return false;
}

bool RunAction(const std::function<void()>& action, const std::function<void()>& beforeShowing) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        // The hook runs before the modal box appears, e.g. to restore the cursor while the box is
        // up.
        if (beforeShowing) beforeShowing();
        ShowError(&e);
    }
    return false;
}

void TellWhereSaved(const excel::ExcelRef& xl) {
    // the window of the export says which file was written
    if (xl.saved() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        ShowStatus(QApplication::activeModalWidget(), QStringLiteral("Записан файл ") + QDir::toNativeSeparators(xl.filePath()));
    if (const QString notice = excel::NotOpenedNotice(xl); !notice.isEmpty())
        app::ShowMessage(notice, QStringLiteral("Книга Excel"), app::MB_OK | app::MB_ICONINFORMATION);
}

}  // namespace ui
