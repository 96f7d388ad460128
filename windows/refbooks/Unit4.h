#pragma once
// The price list: operations with their smallest norm price (the tiers in force on the journal's day),
// an operation's tier history, the way to the operation dialog and the norm editor, the price list in a
// workbook, and the operation pick of the shift entry editor.
#include "windows/ui/LazyWindow.h"
#include "db/Decimal.h"
#include "windows/ui/RefList.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Modes (Tag):
//   0  price list (menu "Справочники" → "Цены"): OpenFromMenu(). "Изменить" (or a double click) opens the
//      operation dialog; with "Цены" ticked a double click opens the norm editor of the operation.
//   1  operation pick of the shift entry editor: OpenPicker(operId) shows the list on the operation
//      operId (0: on the first row) with an empty search box. It answers true when an operation was
//      chosen ("Выбрать" or a double click); the editor then copies:
//        ProductId   := PickedProductId  (izdel.id)
//        OperId      := PickedOperId     (oper.id)
//        ProductKind := PickedKind       (oper.naimen: 0 finished product, 1 blanks)
//        PickedPrice                     (the smallest norm price × 2 on a day off (journal's "Выходной"),
//                                         then × 1.2 in shift 3 or × 1.5 in overtime (journal's SmenaNo);
//                                         exact, not rounded); the editor prices from PickedBasePrice
//                                         with the day-off flag of the entry's own date instead
//        Edit2       := PickedText       (product + "; " + kind + "; " + "Готовая продукция"/"Заготовки")
//        Edit8 "Цена база" from PickedBasePrice (the smallest norm price itself)
//      On false nothing was chosen and the Picked* members are empty/0. Either way the list's search
//      filter is off afterwards and Oper stays open (on the chosen operation).
// The reserved operations 7777, 7778, 7782 and 7783 are neither changed nor picked; 7777, 7778 and 7782
// are not deleted. An operation that shift entries use is not deleted either.
class TForm4 : public ui::RefListWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // The menu item "Цены" (TForm1::N4Click): the price list, shown modally. The search text and its
    // filter stay from the last opening.
    void OpenFromMenu();
    // The operation pick (mode 1), shown modally.
    bool OpenPicker(qint64 operId = 0);

    int Tag = 0;
    qint64 PickedProductId = 0;
    qint64 PickedOperId = 0;
    int PickedKind = 0;
    db::Decimal PickedPrice;
    db::Decimal PickedBasePrice;
    QString PickedText;

    QPushButton* Button5;
    QPushButton* Button6;  // "История": every tier of the operation with the day it holds from
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QLabel* LabelDay;      // the day whose tiers the list shows
    // The day whose tiers in force the list shows: the journal's day (today without a journal).
    QDate ListDay() const;
    // The history window of the last "История" (null before the first).
    QDialog* HistoryWindow = nullptr;

    // Handlers
    void FormActivate() override;
    void Edit1Change();
    void DBGrid1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();

protected:
    db::Dataset* ListRows() const override;

private:
    void ClearPick();
    // Sets the rows' statement to the tiers in force on ListDay() and reads them.
    void ReadRows();
};

extern ui::LazyWindow<TForm4> Form4;
