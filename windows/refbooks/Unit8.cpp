// The operation kinds: the reference book of kinds and the kind picker of the operation dialog.
#include "windows/refbooks/Unit8.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "core/refbooks/OperKinds.h"
#include "windows/refbooks/Unit9.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The one shared kinds list; the constructor registers itself and the destructor clears the
// pointer only while it still points here.
ui::LazyWindow<TForm8> Form8;

namespace {
// The existing kind dialog is reused; a new one gets this list's parent as its parent, not the
// list.
TForm9* KindDialog(QWidget* owner) { return Form9 ? Form9 : new TForm9(owner->parentWidget()); }
}  // namespace

TForm8::TForm8(QWidget* parent) : ui::RefListWindow(parent) {
    Form8 = this;
    setWindowTitle(QStringLiteral("Виды операций (8)"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setColumns({ui::Column(QStringLiteral("VID"), QStringLiteral("Операции"), 300)});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // A double click acts like "Изменить": in mode 0 it opens the kind dialog, in mode 1 it hands
    // the kind back.
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm8::Button2Click);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = NewButton(QStringLiteral("Добавить"));
    Button2 = NewButton(QStringLiteral("Изменить"));
    Button3 = NewButton(QStringLiteral("Удалить"));
    Button4 = NewButton(QStringLiteral("Выход"));
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) bottom->addWidget(b);
    // The stretch goes in after the third button, setting "Выход" apart at the right.
    bottom->insertStretch(3);
    Button1->setDefault(true);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes the window too

    // The grid is bound to the kinds dataset once; the dataset itself is opened and closed by each
    // OpenFromMenu or OpenPicker call.
    DBGrid1->setDataset(ListRows());
    ui::Resizable(this, 360, 460);
}

TForm8::~TForm8() {
    if (Form8 == this) Form8 = nullptr;
}

// Null until DataModule6 exists.
db::Dataset* TForm8::ListRows() const { return DataModule6 ? DataModule6->Vid_oper : nullptr; }

void TForm8::OpenFromMenu() {
    Tag = 0;
    // The reference book drops any filter and shows every kind; the picker leaves the filter as it
    // finds it.
    ListRows()->setFiltered(false);
    ListRows()->open();
    EnterReferenceMode(Button1, Button2, Button3);
    ui::ShowModal(this);
    ListRows()->close();
}

bool TForm8::OpenPicker() {
    Tag = 1;
    // Cleared before showing, so closing without a choice hands back 0 and an empty name.
    PickedId = 0;
    PickedName.clear();
    ListRows()->open();
    EnterPickMode(Button1, Button2, Button3);
    // Both are required: an accepted dialog with PickedId still 0 answers false.
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedId != 0;
    // Button2 loses its default flag once the picker closes.
    Button2->setDefault(false);
    ListRows()->close();
    return chosen;
}

void TForm8::Button1Click() {
    KindDialog(this)->NewKind();
}

void TForm8::Button2Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    const qint64 id = q->field(QStringLiteral("ID")).asInt64();
    // Reserved kinds are neither handed back nor renamed; the click simply does nothing.
    if (refbooks::IsLockedReserved(id)) return;
    const QString name = q->field(QStringLiteral("VID")).asString().trimmed();
    if (Tag == 1) {
        PickedName = name;
        PickedId = id;
        accept();
        return;
    }
    // RenameKind is modal and rereads the list itself when the new name is stored.
    KindDialog(this)->RenameKind(id, name);
}

void TForm8::Button3Click() {
    if (!HasRow()) return;
    const qint64 id = ListRows()->field(QStringLiteral("ID")).asInt64();
    // A reserved kind returns before the question is asked, so no confirmation is shown for it.
    if (refbooks::IsUndeletableReserved(id) || !ui::AskDelete(QStringLiteral("Удалить вид операции?"))) return;
    ui::RunAction([&] { refbooks::DeleteKind(DataModule6->ADO_DB, id); });
    // The reread is a separate action, so the list is read from the server even when the delete
    // failed.
    ui::RunAction([&] { ListRows()->reopen(); });
}
