// The operation dialog: a new operation (kind, product, finished product or blanks) or a change of one.
#include "windows/refbooks/Unit10.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "db/Checks.h"
#include "windows/app/Unit6.h"
#include "core/refbooks/Prices.h"
#include "db/Entries.h"
#include "windows/refbooks/Unit3.h"
#include "windows/refbooks/Unit8.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QShowEvent>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that dialog.
ui::LazyWindow<TForm10> Form10;

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    Form10 = this;
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Цена операции"), this);
    auto* grid = new QGridLayout(group);
    Edit1 = new QLineEdit(group);
    Edit2 = new QLineEdit(group);
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);  // no tab stop: set only by picking
    }
    Button3 = new QPushButton(QStringLiteral("..."), group);
    Button4 = new QPushButton(QStringLiteral("..."), group);
    ComboBox1 = new QComboBox(group);
    ComboBox1->addItems({db::NaimenText(0), db::NaimenText(1)});  // the index is naimen
    grid->addWidget(new QLabel(QStringLiteral("Марка изделия"), group), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Button3, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Операция"), group), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Button4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Вид"), group), 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->setColumnStretch(1, 1);
    root->addWidget(group);

    // Button1 gets the "Записать" caption and is connected to Button1Click below.
    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Записать"));
    // The "..." pickers don't become the default on focus, and are kept narrow.
    for (QPushButton* b : {Button3, Button4}) {
        b->setAutoDefault(false);
        b->setFixedWidth(30);
    }
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm10::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm10::Button4Click);
    setFixedSize(460, 190);
}

TForm10::~TForm10() {
    if (Form10 == this) Form10 = nullptr;
}

void TForm10::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormActivate runs only for a show the application asked for, such as ShowModal, not when the
    // window system re-shows the dialog.
    if (!e->spontaneous()) FormActivate();
}

void TForm10::FormActivate() { Button3->setFocus(); }

void TForm10::Button3Click() {
    // Reuses the products list if one exists, else makes one under the dialog's parent.
    TForm3* products = Form3 ? Form3 : new TForm3(parentWidget());
    // A cancelled pick keeps both the text and ProductId as they were.
    if (!products->OpenPicker()) return;
    Edit1->setText(products->PickedMarka);
    ProductId = products->PickedId;
}

void TForm10::Button4Click() {
    TForm8* kinds = Form8 ? Form8 : new TForm8(parentWidget());
    if (!kinds->OpenPicker()) return;
    Edit2->setText(kinds->PickedName);
    KindId = kinds->PickedId;
}

void TForm10::NewOperation() {
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Tag = 1;
    // Zero ids mean nothing picked yet; Button1Click refuses to write while either the kind or the
    // product is 0.
    KindId = ProductId = OperId = 0;
    ui::ShowModal(this);
}

void TForm10::EditOperation(qint64 operId, qint64 productId, const QString& brand, qint64 kindId, const QString& kind,
                            int naimen) {
    setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    Tag = 2;
    Edit1->setText(brand);
    Edit2->setText(kind);
    // Any naimen other than 0 shows as the second item.
    ComboBox1->setCurrentIndex(naimen == 0 ? 0 : 1);
    ProductId = productId;
    KindId = kindId;
    OperId = operId;
    ui::ShowModal(this);
}

void TForm10::Button1Click() {
    // Back from the index: the second item is naimen 1, anything else 0.
    const int naimen = ComboBox1->currentIndex() == 1 ? 1 : 0;
    // Both texts and both ids are required; in a change they come from EditOperation, in a new
    // operation only from the pickers.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty() || KindId == 0 || ProductId == 0) {
        app::ShowMessage(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    const QString duplicate = QStringLiteral("Операция с такими параметрами уже заведена!");
    const bool done = ui::RunAction([&] {
        // The duplicate check runs first in the same action, before anything is written; on a
        // change it gets OperId with the parameters, on a create 0.
        db::RefuseIfExists(DataModule6->ADO_DB, refbooks::OperCountSql(),
                           refbooks::OperCountParams(KindId, naimen, ProductId, Tag == 1 ? 0 : OperId), duplicate);
        qint64 created = 0;
        // created stays 0 for a change, so only a new operation is located below.
        if (Tag == 1) created = refbooks::CreateOperation(DataModule6->ADO_DB, KindId, naimen, ProductId);
        else refbooks::ChangeOperation(DataModule6->ADO_DB, OperId, KindId, naimen, ProductId);
        // Oper is re-read before locate so that the new row is there to be found.
        DataModule6->Oper->reopen();
        // a new operation is shown at once, to be priced in the norm editor
        if (created != 0) DataModule6->Oper->locate(QStringLiteral("id"), created);
    });
    if (done) accept();  // else the dialog stays open with its choice
}
