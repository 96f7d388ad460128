// The login window: the version check, the login word and the role it selects; with personal accounts,
// the person's login and password, his connection and the role of his group role.
#include "windows/app/Unit23.h"
#include "core/setup/Standby.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/reports/Unit18.h"
#include "windows/monthclose/Unit41.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "core/setup/Login.h"
#include "db/DbError.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TForm23* Form23 = nullptr;

TForm23::TForm23(TForm1* journal, const app::WindowStart& start)
    : QDialog(nullptr), Stamp(app::ProgramBuildStamp()), m_start(start), m_journal(journal) {
    Form23 = this;
    setWindowTitle(QStringLiteral("Авторизация"));
    auto* root = new QVBoxLayout(this);
    // created in the order Tab moves through them: the login, then the password
    LoginEdit = m_start.personal ? new QLineEdit(this) : nullptr;
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    if (LoginEdit) {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Пользователь"), LoginEdit);
        form->addRow(QStringLiteral("Пароль"), Edit1);
        root->addLayout(form);
    } else {
        root->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
        root->addWidget(Edit1);
    }
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Вход"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);  // Enter presses it
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm23::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm23::Button2Click);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm23::Timer1Timer);
    setFixedSize(340, m_start.personal ? 140 : 120);
}

TForm23::~TForm23() {
    if (Form23 == this) Form23 = nullptr;
}

void TForm23::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_activated || e->spontaneous()) return;
    m_activated = true;
    activateWindow();
    (LoginEdit ? LoginEdit : Edit1)->setFocus();
    // runs inside the event loop, so that ending the program on a refused version works
    QTimer::singleShot(0, this, &TForm23::FormActivate);
}

void TForm23::FormActivate() {
    m_activated = true;
    m_journal->BuildDate = Stamp.date;
    m_journal->BuildTime = Stamp.time;
    // a person's connection is opened when he signs in, and checked then
    if (!m_start.personal) CheckProgramVersion();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(Stamp.date).arg(Stamp.time));
}

bool TForm23::CheckProgramVersion() {
    // a newer program seen, or no check possible (an old copy could write with rules the database no
    // longer has): the program ends, also when nobody answers the box
    if (ui::RunAction([&] { DataModule6->DecimalSep = app::CheckVersion(DataModule6->ADO_DB, Stamp); },
                      [&] { Timer1->start(); }))
        return true;
    Terminate();
    return false;
}

void TForm23::Terminate() {
    Terminated = true;
    // leaves every running event loop, a message box's too; the exit code is the command line's for a
    // version that does not fit the database (3), so that a desktop script can tell it from a normal end
    QCoreApplication::exit(3);
}

void TForm23::Timer1Timer() { Terminate(); }

void TForm23::Button2Click() { close(); }

void TForm23::Button1Click() {
    if (m_start.personal) {
        SignInPerson();
        return;
    }
    const QString word = Edit1->text().trimmed();
    m_journal->SmenaNo = 1;
    m_journal->UserWord = word.toUtf8();
    const app::Role role = app::RoleOf(word);
    m_journal->AllowAdministration(role == app::Role::Administrators);
    if (role == app::Role::None) {
        app::ShowMessage(QStringLiteral("Введены неверные данные."), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    Enter(role);
}

void TForm23::SignInPerson() {
    const QString login = LoginEdit->text().trimmed();
    // the password lives only in this call and in the open connection; the box forgets it at once
    const QString password = Edit1->text();
    Edit1->clear();
    if (login.isEmpty()) {
        app::ShowMessage(QStringLiteral("Введите имя пользователя."), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        LoginEdit->setFocus();
        return;
    }
    if (!app::SettingsUsable(m_start.settings)) return;
    const app::ConnectionOptions options = m_start.options(login, password);
    app::Role role = app::Role::None;
    try {
        role = app::SignIn(DataModule6->ADO_DB, options);
        DataModule6->Standby = app::StandbyOptionsOf(options, m_start.settings);
    } catch (const db::Refused& e) {
        // a wrong password or no group role: the window stays for another try
        app::ShowMessage(e.text(), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        Edit1->setFocus();
        return;
    } catch (const db::DbError& e) {
        app::ShowNoConnection(options, e.serverText().simplified());
        return;
    }
    if (!CheckProgramVersion()) return;
    m_journal->SmenaNo = 1;
    m_journal->UserWord.clear();
    m_journal->AllowAdministration(role == app::Role::Administrators);
    m_journal->ShowPerson(login);
    Enter(role);
}

void TForm23::Enter(app::Role role) {
    ApplyRole(role);
    DataModule6->ADO_DB.setApplicationName(app::SessionName(role));
    for (int n = 1; n <= 4; ++n) DataModule6->SmenaQuery(n)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    hide();
    ui::ShowModal(m_journal);
    close();
}

void TForm23::ApplyRole(app::Role role) {
    m_journal->ApplyRole(role);
    if (Form18) Form18->ApplyRole(role);
    if (Form41) Form41->SetCanClose(role == app::Role::Administrators);
    m_journal->ApplyAvailability();
}
