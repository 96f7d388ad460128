#pragma once
// The nomenclature groups list: the reference book of groups and the group picker of the hours dialog.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/RefList.h"

class QLineEdit;

// Modes (Tag):
//   0  reference book (menu "Ном. группы"): OpenReference(); "Изменить" opens the group card.
//  24  group picker of the maintenance/average-piecework hours dialog: OpenPicker() shows only the
//      groups in use (not excluded) and answers true when one was chosen; the dialog then sets
//      NomId := PickedId and its box Edit2 := PickedName. On false PickedId is 0.
class TForm26 : public ui::RefListWindow {
    Q_OBJECT
public:
    explicit TForm26(QWidget* parent = nullptr);
    ~TForm26() override;

    // The menu item "Ном. группы": the reference book, shown modally.
    void OpenReference();
    // The picker (mode 24), shown modally; the window is set back for the reference book afterwards.
    bool OpenPicker();

    int Tag = 0;
    qint64 PickedId = 0;   // the chosen group's id (cmn_classifier.item.id)
    QString PickedName;    // its s_caption

    // Button1 … Button4: Удалить, Добавить, Изменить, Выход
    QLineEdit* Edit1;
    db::Dataset* item;

    // Handlers
    void FormActivate() override;
    void Edit1Change();
    void Button1Click();
    void Button4Click();  // "Выход"
    void Button2Click();
    void DBGrid1DblClick();

protected:
    db::Dataset* ListRows() const override { return item; }
};

extern ui::LazyWindow<TForm26> Form26;
