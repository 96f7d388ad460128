// The hours dialog: asks how many hours a team member worked when he is picked.
#include "refbooks/Unit132.h"
#include "app/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Points at the newest dialog built; the destructor clears it only while it still points at that
// dialog, so destroying an older one leaves a newer one's pointer in place.
TForm132* Form132 = nullptr;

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
    // With at most three characters and a digits-only pattern, the box holds anything from empty
    // text to 999; the pattern also lets an empty or all-zero box through, and Button1Click turns
    // those away.
    Edit1->setMaxLength(3);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), Edit1));
    Edit1->setFixedWidth(60);
    row->addWidget(Label2);
    row->addWidget(Edit1);
    row->addStretch();
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Запись"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    // Enter records the value, and Cancel never becomes the default button when it takes the
    // focus.
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm132::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

TForm132::~TForm132() {
    if (Form132 == this) Form132 = nullptr;
}

// A value that fails still closes the dialog after the error box, as rejected, which is the same
// answer Cancel gives; only a whole number of at least one accepts it.
void TForm132::Button1Click() {
    bool ok = false;
    const int hours = Edit1->text().toInt(&ok);
    if (!ok || hours < 1) {  // an empty box counts as no hours
        app::ShowMessage(QStringLiteral("Значение должно быть больше 0!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        reject();
        return;
    }
    accept();
}
