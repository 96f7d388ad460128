#pragma once
// The operation dialog: a new operation (kind, product, finished product or blanks) or a change of one.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Opened by the price list: Tag 1 creates an operation (with its first norm row: norm 0, price 0,
// bonus 0), Tag 2 changes the operation OperId; the opener asks for either by NewOperation or EditOperation. Product and kind are set only by picking: "..." next
// to "Марка изделия" opens the products list (TForm3, mode 1), "..." next to "Операция" the kinds list
// (TForm8, mode 1). A stored operation re-reads the price list and closes the dialog (Accepted); a new
// one becomes the list's current row.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    // A new operation, shown modally.
    void NewOperation();
    // The change of an operation: its product (brand), kind (name) and finished/blanks, shown modally.
    void EditOperation(qint64 operId, qint64 productId, const QString& brand, qint64 kindId, const QString& kind, int naimen);

    int Tag = 1;
    qint64 KindId = 0;     // the chosen kind (vid_oper.id)
    qint64 ProductId = 0;  // the chosen product (izdel.id)
    qint64 OperId = 0;     // the operation being changed (Tag 2)

    QLineEdit *Edit1, *Edit2;
    QComboBox* ComboBox1;
    QPushButton *Button1, *Button2, *Button3, *Button4;

    // Handlers
    void FormActivate();
    void Button1Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern ui::LazyWindow<TForm10> Form10;
