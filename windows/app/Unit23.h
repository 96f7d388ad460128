#pragma once
// The login window: the version check, the login word and the role it selects.
#include "core/setup/Version.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
class TForm1;

class TForm23 : public QDialog {
    Q_OBJECT
public:
    explicit TForm23(TForm1* journal);
    ~TForm23() override;

    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QTimer* Timer1;

    // The program's build; tests set another one before the window is activated.
    app::BuildStamp Stamp;
    // Set when the version check has told the program to end.
    bool Terminated = false;

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Terminate();
    void ApplyRole(app::Role role);
    TForm1* m_journal;
    bool m_activated = false;
};

extern TForm23* Form23;
