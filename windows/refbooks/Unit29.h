#pragma once
// The nomenclature group card: adds a group or changes one.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TForm29 : public QDialog {
    Q_OBJECT
public:
    explicit TForm29(QWidget* parent = nullptr);
    ~TForm29() override;

    int Tag = 1;          // 1 add, 2 change
    qint64 GroupId = 0;   // the group being changed

    QLineEdit* Edit1;       // "Наименование"
    QCheckBox* CheckBox1;   // "Не используется"
    QPushButton *Button1, *Button6;

    // Handlers
    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern ui::LazyWindow<TForm29> Form29;
