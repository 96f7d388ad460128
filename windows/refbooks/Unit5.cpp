// The workers list: the reference book of workers and the worker picker of the journal's dialogs.
#include "windows/refbooks/Unit5.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Filter.h"
#include "windows/refbooks/Unit132.h"
#include "windows/refbooks/Unit2.h"
#include "core/refbooks/Workers.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Global handle, set by the constructor and cleared by the destructor only while it still points
// at this window.
ui::LazyWindow<TForm5> Form5;

namespace {
// Reuse the live worker card or hours dialog when there is one; otherwise make a new one under the
// owner's parent.
TForm2* Card(QWidget* owner) { return Form2 ? Form2 : new TForm2(owner->parentWidget()); }
TForm132* HoursDialog(QWidget* owner) { return Form132 ? Form132 : new TForm132(owner->parentWidget()); }
}  // namespace

TForm5::TForm5(QWidget* parent) : ui::RefListWindow(parent) {
    Form5 = this;
    setWindowTitle(QStringLiteral("Список рабочих"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setColumns({
        ui::Column(QStringLiteral("fio"), QStringLiteral("ФИО"), 300),
        ui::Column(QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 300),
    });
    // A double click acts as "Изменить" in the reference book and as the choice in a pick.
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm5::Button2Click);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = NewButton(QStringLiteral("Добавить"));
    Button2 = NewButton(QStringLiteral("Изменить"));
    Button3 = NewButton(QStringLiteral("Удалить"));
    Button4 = NewButton(QStringLiteral("Выход"));
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Поиск по ФИО"));
    Button1->setDefault(true);  // in the reference book Enter adds a worker
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addSpacing(12);
    bottom->addWidget(Edit1, 1);
    bottom->addSpacing(12);
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm5::Edit1Change);
    InstallSearch(Edit1, true);

    DBGrid1->setDataset(ListRows());
    ui::Resizable(this, 660, 480);
}

TForm5::~TForm5() {
    if (Form5 == this) Form5 = nullptr;
}

db::Dataset* TForm5::ListRows() const { return DataModule6 ? DataModule6->Workers : nullptr; }

// Tag 0 makes Button2Click open the card. The saved search text is applied again before showing.
// Afterwards the shared query is closed.
void TForm5::OpenReference() {
    Tag = 0;
    ListRows()->open();
    Edit1Change();  // the search text left from the last showing still applies
    EnterReferenceMode(Button1, Button2, Button3);
    ui::ShowModal(this);
    ListRows()->close();
    ListRows()->setFiltered(false);  // the shared query goes back unfiltered; the box keeps the text
}

// The mode becomes Tag, which Button2Click switches on. The Picked* members and Chosen are zeroed
// first, so any close without a choice answers false.
bool TForm5::OpenPicker(int mode) {
    Tag = mode;
    Chosen = 0;
    PickedId = 0;
    PickedFio.clear();
    PickedHours = 0;
    ListRows()->open();
    EnterPickMode(Button1, Button2, Button3, Edit1, [this] { Edit1Change(); });
    ui::ShowModal(this);
    ListRows()->close();
    ListRows()->setFiltered(false);  // the shared query goes back unfiltered; the box keeps the text
    return Chosen == 1;
}

// Chosen goes back to 0 whenever the window is activated.
void TForm5::FormActivate() {
    Chosen = 0;
    Edit1->setFocus();
}

void TForm5::Edit1Change() {
    // blanks only: no search
    ApplySearch(db::SearchText(Edit1->text()).isEmpty() ? QString() : refbooks::WorkersSearchFilter(Edit1->text()));
}

// Tag 1 with PersonId 0 sets the card up for a new worker. The list is reread after the card
// closes, whatever its result.
void TForm5::Button1Click() {
    TForm2* card = Card(this);
    card->Edit1->clear();
    card->setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    card->Tag = 1;
    card->PersonId = 0;
    card->ReopenLookups();
    ui::ShowModal(card);
    ListRows()->reopen();
}

void TForm5::Button2Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    // The row number is kept so the list can return to the same row after the card's changes are
    // reread.
    const int recNo = q->recNo();
    Chosen = 1;
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    const QString fio = q->field(QStringLiteral("fio")).asString();
    switch (Tag) {
    case 0: {
        TForm2* card = Card(this);
        card->setWindowTitle(QStringLiteral("Изменение данных работника"));
        card->Tag = 2;
        card->ReopenLookups();
        card->Edit1->setText(fio.trimmed());
        card->PersonId = id;
        card->ShowPost(q->field(QStringLiteral("s_staffpos_hl")).asString());
        ui::ShowModal(card);
        q->reopen();
        ReturnToRow(recNo);
        return;
    }
    // Mode 11 also asks for hours. Cancelling that dialog keeps the picker open with Chosen back
    // at 0.
    case 11: {
        TForm132* hours = HoursDialog(this);
        hours->Label1->setText(fio);
        hours->Edit1->clear();
        if (ui::ShowModal(hours) == QDialog::Accepted) {
            PickedId = id;
            PickedFio = fio.trimmed();
            // QString::toInt gives 0 for text that is not a number.
            PickedHours = hours->Edit1->text().toInt();
            Chosen = 1;
            accept();
        } else {
            Chosen = 0;  // the list stays open for another choice
        }
        return;
    }
    default:  // 1, 24, 33
        PickedId = id;
        PickedFio = fio.trimmed();
        accept();
        return;
    }
}

// DeleteWorker reports where the worker is used. When anything is reported, the message names it
// and the list is left as it is; otherwise the list is reread on the same row.
void TForm5::Button3Click() {
    if (!HasRow() || !ui::AskDelete(QStringLiteral("Удалить работника?"))) return;
    const qint64 id = ListRows()->field(QStringLiteral("id")).asInt64();
    refbooks::WorkerUsage usage;
    ui::RunAction([&] { usage = refbooks::DeleteWorker(DataModule6->ADO_DB, id); });
    if (usage.any()) {
        app::ShowMessage(refbooks::WorkerInUseMessage(usage), QStringLiteral("Удаление"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    ReopenKeepingRow();
}
