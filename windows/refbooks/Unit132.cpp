// The hours dialog: asks how many hours a team member worked when he is picked.
#include "windows/refbooks/Unit132.h"
#include "windows/ui/Messages.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/DigitsOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QVBoxLayout>

ui::LazyWindow<TForm132> Form132;

TForm132::TForm132(QWidget* parent) : QDialog(parent) {
    Form132 = this;
    setWindowTitle(QStringLiteral("Ввод данных (132)"));
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    root->addWidget(Label1);
    auto* row = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Отработано (ч.)"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(3);
    ui::MakeDigitsOnly(Edit1);
    Edit1->setFixedWidth(60);
    row->addWidget(Label2);
    row->addWidget(Edit1);
    row->addStretch();
    root->addLayout(row);
    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Запись"));
    connect(Button1, &QPushButton::clicked, this, &TForm132::Button1Click);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

TForm132::~TForm132() {
    if (Form132 == this) Form132 = nullptr;
}

void TForm132::Button1Click() {
    bool ok = false;
    const int hours = Edit1->text().toInt(&ok);
    if (!ok || hours < 1) {  // an empty box counts as no hours
        app::ShowMessage(QStringLiteral("Значение должно быть больше 0!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        reject();
        return;
    }
    if (hours > 24) {  // a day has no more; the entry and the time sheet would carry an impossible day
        app::ShowMessage(QStringLiteral("Время не может быть больше 24 часов!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        reject();
        return;
    }
    accept();
}
