// The operation kinds: the reference book of kinds and the kind picker of the operation dialog.
#include "windows/refbooks/Unit8.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "core/refbooks/OperKinds.h"
#include "windows/refbooks/Unit9.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/ListModes.h"
#include "windows/ui/Modal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm8* Form8 = nullptr;

namespace {
TForm9* KindDialog(QWidget* owner) { return Form9 ? Form9 : new TForm9(owner->parentWidget()); }
}  // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    Form8 = this;
    setWindowTitle(QStringLiteral("Виды операций (8)"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setColumns({ui::Column(QStringLiteral("VID"), QStringLiteral("Операции"), 300)});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm8::Button2Click);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->insertStretch(3);
    Button1->setDefault(true);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes the window too

    DBGrid1->setDataset(Vid_oper());
    setFixedSize(360, 460);
}

TForm8::~TForm8() {
    if (Form8 == this) Form8 = nullptr;
}

db::Dataset* TForm8::Vid_oper() const { return DataModule6 ? DataModule6->Vid_oper : nullptr; }

void TForm8::OpenFromMenu() {
    Tag = 0;
    Vid_oper()->setFiltered(false);
    Vid_oper()->open();
    ui::SetReferenceMode(Button1, Button2, Button3);
    DBGrid1->setDataset(Vid_oper());
    ui::ShowModal(this);
    Vid_oper()->close();
}

bool TForm8::OpenPicker() {
    Tag = 1;
    PickedId = 0;
    PickedName.clear();
    Vid_oper()->open();
    ui::SetPickMode(Button1, Button2, Button3);
    DBGrid1->setDataset(Vid_oper());
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedId != 0;
    Button2->setDefault(false);
    Vid_oper()->close();
    return chosen;
}

void TForm8::Button1Click() {
    TForm9* dlg = KindDialog(this);
    dlg->Edit1->clear();
    dlg->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    dlg->Tag = 1;
    dlg->KindId = 0;
    ui::ShowModal(dlg);
}

void TForm8::Button2Click() {
    db::Dataset* q = Vid_oper();
    if (!q->isOpen() || q->isEmpty()) return;
    const qint64 id = q->field(QStringLiteral("ID")).asInt64();
    if (refbooks::IsLockedReserved(id)) return;
    const QString name = q->field(QStringLiteral("VID")).asString().trimmed();
    if (Tag == 1) {
        PickedName = name;
        PickedId = id;
        accept();
        return;
    }
    TForm9* dlg = KindDialog(this);
    dlg->setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    dlg->Tag = 2;
    dlg->KindId = id;
    dlg->Edit1->setText(name);
    ui::ShowModal(dlg);
}

void TForm8::Button3Click() {
    db::Dataset* q = Vid_oper();
    if (!q->isOpen() || q->isEmpty()) return;
    const qint64 id = q->field(QStringLiteral("ID")).asInt64();
    if (refbooks::IsUndeletableReserved(id)) return;
    if (app::ShowMessage(QStringLiteral("Удалить вид операции?"), QStringLiteral("Удаление"),
                         app::MB_YESNO | app::MB_ICONQUESTION) != app::IDYES)
        return;
    try {
        if (refbooks::DeleteKind(DataModule6->ADO_DB, id) == refbooks::KindDeletion::InUse)
            app::ShowMessage(QStringLiteral("Этот вид операции используется в операциях, его нельзя удалить."),
                             QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        q->reopen();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
    }
}
