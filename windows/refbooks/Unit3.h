#pragma once
// The products list: the reference book of products and the product picker of the operation dialog.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/RefList.h"

#include <QDate>
#include <functional>

class QLineEdit;

// Modes (Tag):
//   0  reference book (menu "Изделия"): OpenReference(); "Изменить" opens the product card.
//   1  product picker of the operation dialog: OpenPicker() answers true when a product was chosen;
//      the dialog then sets its product box Edit1 := PickedMarka and its product id := PickedId.
//      On false nothing was chosen and PickedMarka/PickedId are empty/0.
// The reserved pseudo-products 7777, 7778 and 7782 are never handed back.
class TForm3 : public ui::RefListWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // The menu item "Изделия": the reference book, shown modally.
    void OpenReference();
    // The picker (mode 1), shown modally with an empty search box.
    bool OpenPicker();

    int Tag = 0;
    qint64 PickedId = 0;    // the chosen product's id (izdel.id)
    QString PickedMarka;    // its brand, trimmed

    // Today's date for the delete check; tests put another day here.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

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

extern ui::LazyWindow<TForm3> Form3;
