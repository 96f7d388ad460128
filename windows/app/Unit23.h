#pragma once
// The login window: the version check, the login word and the role it selects; with personal accounts,
// the person's login and password, his connection and the role of his group role.
#include "core/setup/Version.h"
#include "windows/app/Unit6.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
class TForm1;

class TForm23 : public QDialog {
    Q_OBJECT
public:
    // start.personal: the window asks for the person's login and password and connects as him.
    explicit TForm23(TForm1* journal, const app::WindowStart& start = {});
    ~TForm23() override;

    QLineEdit* Edit1;      // the login word; with personal accounts, the password
    QLineEdit* LoginEdit;  // the person's login (personal accounts only, else null)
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
    // Checks the program's version on the open connection; ends the program when refused.
    bool CheckProgramVersion();
    void SignInPerson();
    void Terminate();
    void ApplyRole(app::Role role);
    // The role's controls, the session's name, then the journal, modally; the login window closes after it.
    void Enter(app::Role role);
    app::WindowStart m_start;
    TForm1* m_journal;
    bool m_activated = false;
};

extern TForm23* Form23;
