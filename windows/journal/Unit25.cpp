// The hours list: one day's maintenance and average-piecework hour records, with add, change, delete
// and the month's average-piecework rate.
#include "windows/journal/Unit25.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/journal/Statements.h"
#include "core/journal/Hours.h"
#include "windows/journal/Unit135.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit24.h"
#include "windows/ui/RefList.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

ui::LazyWindow<TForm25> Form25;

namespace {
// Reuses the shared hours dialog, or creates one under this window's parent; its constructor
// registers it in Form24, so later calls reuse it.
TForm24* Dialog(QWidget* owner) { return Form24 ? Form24 : new TForm24(owner->parentWidget()); }
}  // namespace

TForm25::TForm25(QWidget* parent) : QDialog(parent) {
    Form25 = this;
    setWindowTitle(QStringLiteral("Хоз. работы (25)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // The same hoursList statement as the average-piecework choice, bound to the date box's day.
    fatigue = new db::Dataset(DataModule6->ADO_DB, this);
    fatigue->setSql(journal::Sql().hoursList);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setColumns(HourRecordColumns());
    DBGrid1->setDataset(fatigue);
    // A double click on a row opens it for change, as the Изменить button does.
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm25::Button6Click);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button5 = new QPushButton(QStringLiteral("Добавить"), this);
    Button6 = new QPushButton(QStringLiteral("Изменить"), this);
    Button7 = new QPushButton(QStringLiteral("Удалить"), this);
    // Starts at today; OpenFor sets the journal's date before each showing.
    DTPcker1 = new QDateEdit(QDate::currentDate(), this);
    DTPcker1->setCalendarPopup(true);
    DTPcker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DTPcker1->setMinimumWidth(120);
    Button1 = new QPushButton(QStringLiteral("Расчитать ср.сд."), this);
    CBox1 = new QCheckBox(QStringLiteral("Выходной"), this);
    Button8 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button5, Button6, Button7, Button1, Button8}) b->setAutoDefault(false);
    bottom->addWidget(Button5);
    bottom->addWidget(Button6);
    bottom->addWidget(Button7);
    bottom->addSpacing(24);
    bottom->addWidget(DTPcker1);
    bottom->addWidget(Button1);
    bottom->addSpacing(12);
    bottom->addWidget(CBox1);
    bottom->addStretch();
    bottom->addWidget(Button8);
    root->addLayout(bottom);

    connect(Button5, &QPushButton::clicked, this, &TForm25::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm25::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm25::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    connect(DTPcker1, &QDateEdit::dateChanged, this, &TForm25::DTPcker1Change);
    connect(CBox1, &QCheckBox::toggled, this, &TForm25::CBox1Click);
    ui::Resizable(this, 1060, 520);
}

TForm25::~TForm25() {
    if (Form25 == this) Form25 = nullptr;
}

// m_openOn is read by FormActivate during the show so the grid lands on that record; it goes back
// to 0 once the modal loop ends, so later loads do not jump to it.
void TForm25::OpenFor(const QDate& date, qint64 recordId) {
    {
        const QSignalBlocker block(DTPcker1);  // taking the journal's date is no change of the user's
        DTPcker1->setDate(date);
    }
    // the box is that of the day shown: the journal's for its own day, else the calendar's
    CBox1->setChecked(Form1 ? Form1->WorkDayOff(date) : CalendarDayOff(date));
    m_openOn = recordId;
    ui::ShowModal(this);
    m_openOn = 0;
}

// Only a show made by the program reloads the list; a spontaneous one, such as the system
// restoring the window, keeps the rows already loaded.
void TForm25::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

void TForm25::FormActivate() {
    fatigue->close();
    // The filter is switched off so each load shows all records of the day.
    fatigue->setFiltered(false);
    fatigue->setParam(QStringLiteral("d_date"), DTPcker1->date());
    ui::RunAction([&] {
        fatigue->open();
        if (m_openOn != 0) fatigue->locate(QStringLiteral("id"), m_openOn);
    });
}

void TForm25::DTPcker1Change() {
    // A date picked here takes the calendar's flag, replacing a manual tick and any flag from the
    // journal.
    CBox1->setChecked(CalendarDayOff(DTPcker1->date()));
    fatigue->setParam(QStringLiteral("d_date"), DTPcker1->date());
    ui::RunAction([&] { fatigue->reopen(); });
}

void TForm25::CBox1Click() {
    // Checked shows red and bold; toggled also fires on the program's own setChecked calls, so the
    // colour follows OpenFor and date changes too.
    CBox1->setStyleSheet(CBox1->isChecked() ? QStringLiteral("QCheckBox { background-color: rgb(255,0,0); font-weight: bold; }")
                                            : QString());
}

// Restores the row by position, not by id: after an insert or delete above it, a different record
// can become current. A failed reopen is shown and nothing more is done.
void TForm25::RefreshKeepingRow() {
    const int recNo = fatigue->isOpen() ? fatigue->recNo() : 0;
    if (!ui::RunAction([&] { fatigue->reopen(); })) return;
    if (!fatigue->isEmpty() && recNo >= 1) fatigue->setRecNo(recNo);
}

// Add mode: the date and day-off flag come from this window, the kinds are opened before showing
// and closed after, whether the dialog was accepted or not; a failed open shows nothing.
void TForm25::Button5Click() {
    TForm24* d = Dialog(this);
    d->Tag = 0;
    d->Date = DTPcker1->date();
    d->Holiday = CBox1->isChecked();
    d->RecordId = 0;
    d->Original.reset();
    const bool completed = ui::RunAction([&] {
        d->type_work->close();
        d->type_work->open();
    });
    if (!completed) return;
    d->Edit1->clear();
    d->Edit2->clear();
    d->Edit6->setText(QStringLiteral("0"));
    d->CBox1->setChecked(false);
    d->CBox1->setEnabled(true);
    d->NomId = 0;
    d->WorkerId = 0;
    // Set after the kinds are open, since the box is only filled when the query resets; a new
    // record starts as a maintenance record of 0 hours.
    d->SetKind(journal::kMaintenanceKind);
    if (ui::ShowModal(d) == QDialog::Accepted) RefreshKeepingRow();
    d->type_work->close();
}

// Change mode takes its snapshot of the current row; its day-off flag comes from the record, not
// from this window's box.
void TForm25::Button6Click() {
    if (!fatigue->isOpen() || fatigue->isEmpty()) return;
    TForm24* d = Dialog(this);
    d->Tag = 1;
    d->Date = DTPcker1->date();
    d->Original = journal::HourRecordOf(*fatigue);
    d->Holiday = d->Original->holiday != 0;  // the record keeps the flag it was priced with
    d->RecordId = d->Original->id;
    const bool completed = ui::RunAction([&] {
        d->type_work->close();
        d->type_work->open();
    });
    if (!completed) return;
    d->Edit1->setText(fatigue->field(QStringLiteral("fio")).asString().trimmed());
    d->Edit2->setText(fatigue->field(QStringLiteral("s_caption")).asString());
    d->Edit6->setText(QString::number(d->Original->hours));
    d->NomId = d->Original->groupId;
    d->WorkerId = d->Original->workerId;
    d->SetKind(d->Original->kind);
    d->CBox1->setChecked(d->Original->night != 0);
    d->CBox1->setEnabled(false);  // a record keeps its night flag
    if (ui::ShowModal(d) == QDialog::Accepted) RefreshKeepingRow();
    d->type_work->close();
}

// Deletes the current row's record after confirmation; the list is reopened whether or not the
// delete succeeded.
void TForm25::Button7Click() {
    if (!fatigue->isOpen() || fatigue->isEmpty()) return;
    if (!ui::AskDelete(QStringLiteral("Удалить позицию из списка?"))) return;
    // nothing was deleted
    ui::RunAction([&] { journal::DeleteHours(DataModule6->ADO_DB, fatigue->field(QStringLiteral("id")).asInt64()); });
    RefreshKeepingRow();
}

// Computes the average-piecework rates of the whole month and year of the chosen date, not only of
// that day.
void TForm25::Button1Click() {
    ui::WaitCursor wait;
    const QDate date = DTPcker1->date();
    // nothing was changed
    const bool completed = ui::RunAction([&] {
        journal::ComputeAverageRates(DataModule6->ADO_DB, date.month(), date.year());
    }, [&] { wait.restore(); });
    if (!completed) return;
    RefreshKeepingRow();
}
