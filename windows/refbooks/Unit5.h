#pragma once
// The workers list: the reference book of workers and the worker picker of the journal's dialogs.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/RefList.h"

class QLineEdit;

// Modes (Tag) and what a pick hands back through the members below:
//   0  reference book (menu "Рабочие"): OpenReference(); "Изменить" opens the worker card.
//   1  worker of the shift entry editor: the editor sets its Edit1 := PickedFio, WorkerId := PickedId.
//  11  team member: the hours dialog asks for his hours; the editor sets WorkerId and MemberId
//      := PickedId, MemberHours := PickedHours.
//  24  worker of the maintenance/average-piecework hours dialog: Edit1 := PickedFio, WorkerId := PickedId.
//  33  painting operator: Edit1 := PickedFio, WorkerId := PickedId.
// OpenPicker(mode) answers true when a worker was handed back (Chosen is then 1); on false the
// opener leaves its own boxes as they were.
class TForm5 : public ui::RefListWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // The menu item "Рабочие": the reference book, shown modally.
    void OpenReference();
    // The picker of mode 1, 11, 24 or 33, shown modally with an empty search box.
    bool OpenPicker(int mode);

    int Tag = 0;
    int Chosen = 0;          // 1 once a worker has been handed back
    qint64 PickedId = 0;     // the worker's id (accounts_dep.person.id)
    QString PickedFio;       // his name, trimmed
    int PickedHours = 0;     // mode 11: the hours typed in the hours dialog

    QLineEdit* Edit1;

    // Handlers
    void FormActivate() override;
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    db::Dataset* ListRows() const override;
};

extern ui::LazyWindow<TForm5> Form5;
