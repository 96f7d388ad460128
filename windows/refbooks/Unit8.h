#pragma once
// The operation kinds: the reference book of kinds and the kind picker of the operation dialog.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/RefList.h"

// Modes (Tag):
//   0  reference book (menu "Справочники" → "Операции"): OpenFromMenu(); "Изменить" opens the kind dialog.
//   1  kind picker of the operation dialog: OpenPicker() answers true when a kind was chosen ("Выбрать"
//      or a double click); the dialog then sets its kind box Edit2 := PickedName and its kind id :=
//      PickedId. On false nothing was chosen (PickedId 0, PickedName empty).
// The reserved kinds 7777, 7778, 7782 and 7783 are neither changed nor handed back; 7777, 7778 and 7782
// are not deleted.
class TForm8 : public ui::RefListWindow {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    // The menu item "Операции" (TForm1::N6Click): the reference book, shown modally.
    void OpenFromMenu();
    // The picker (mode 1), shown modally.
    bool OpenPicker();

    int Tag = 0;
    qint64 PickedId = 0;  // the chosen kind's id (vid_oper.id)
    QString PickedName;   // its name, trimmed

    // Handlers
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    db::Dataset* ListRows() const override;
};

extern ui::LazyWindow<TForm8> Form8;
