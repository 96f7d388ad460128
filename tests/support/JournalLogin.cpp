/*
 * Opens the journal window the way a user does. It registers a script for the shown TForm1 that
 * sets and applies the date, picks the shift view and then hands over to inJournal. Only after
 * that does it submit the login word in Form23.
 */
#include "JournalLogin.h"
#include "windows/app/Unit23.h"
#include "windows/journal/Unit1.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

namespace testsupport {

std::unique_ptr<TForm1> OpenJournal(Windows& w, const QStringList& args, const QString& word, const QDate& date, int view,
                                    const std::function<void(TForm1*)>& inJournal) {
    auto f = std::make_unique<TForm1>(args);
    TForm1* j = f.get();
    w.scripts["TForm1"] = [j, date, view, inJournal] {
        j->DateT->setDate(date);
        j->DateTChange();
        QRadioButton* views[] = {j->RadioButton1, j->RadioButton2, j->RadioButton3, j->RadioButton4};
        // view is 1-based; it must lie in 1..4 to index these four buttons.
        views[view - 1]->setChecked(true);
        inJournal(j);
    };
    Form23->Edit1->setText(word);
    Form23->Button1Click();
    return f;
}

}  // namespace testsupport
