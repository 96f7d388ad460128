#pragma once
// The one place a user action's failure is shown: a refusal of the core (db::Refused), a lost
// connection or a database error, each in the one error box with the server's text below.
#include <QString>
#include <exception>
#include <functional>

namespace excel { class ExcelRef; }

namespace ui {

// The text the error box shows for an exception: the Russian sentence, and the server's words.
QString ErrorText(const std::exception& e);
// Shows the error box for what an action threw (null: an error of unknown kind, an empty text).
void ShowError(const std::exception* e);
// The box of a save that could not be written: "Невозможно сохранить данные в БД!" above the error text.
void ShowSaveError(const std::exception& e);
// Runs a user action and shows what it throws. Answers whether it completed; after a failure the
// caller does what its window does then (re-reads rows, keeps what was typed). beforeShowing runs
// between the failure and its box (a wait cursor restored, boxes put back).
bool RunAction(const std::function<void()>& action, const std::function<void()>& beforeShowing = {});
// The same for a save whose failure is told as a save that could not be written (ShowSaveError).
bool RunSave(const std::function<void()>& action);

// After an export: when no program took the saved workbook, tells the user where the file is.
void TellWhereSaved(const excel::ExcelRef& xl);

}  // namespace ui
