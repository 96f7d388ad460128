#pragma once
// The hours dialog: asks how many hours a team member worked when he is picked.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm132 : public QDialog {
    Q_OBJECT
public:
    explicit TForm132(QWidget* parent = nullptr);
    ~TForm132() override;

    QLabel *Label1, *Label2;   // the worker's name; "Отработано (ч.)"
    QLineEdit* Edit1;          // the hours, digits only
    QPushButton *Button1, *Button2;

    // Closes with OK when the hours are at least 1; otherwise says so and closes with Cancel.
    void Button1Click();
};

extern ui::LazyWindow<TForm132> Form132;
