// The hourly pay of a painting operator, an auxiliary worker or a hanger, from a composition of other
// workers' output and hour records of the journal's date and shift.
#include "windows/journal/Unit33.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "core/journal/Statements.h"
#include "db/Dataset.h"
#include "windows/journal/Unit134.h"
#include "windows/journal/Unit135.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/DigitsOnly.h"
#include "windows/ui/Modal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// The window's one registered instance: the constructor stores itself here and the destructor
// clears it only while it still points to that instance.
ui::LazyWindow<TForm33> Form33;

namespace {
// Reuses the open operation-choice window when there is one, else makes one parented to this
// window's parent rather than to this dialog.
TForm134* OperationChoice(QWidget* owner) { return Form134 ? Form134 : new TForm134(owner->parentWidget()); }
// The same rule for the average-piecework choice window.
TForm135* HoursChoice(QWidget* owner) { return Form135 ? Form135 : new TForm135(owner->parentWidget()); }
}  // namespace

// Both datasets get the same parameters: they start on worker 0 and the staging owner, and p_id
// later becomes the chosen worker, so the list and its totals always read the same composition.
TForm33::TForm33(QWidget* parent) : QDialog(parent) {
    Form33 = this;
    setWindowTitle(QStringLiteral("Оператор рокраски (33)"));  // the opener always sets the role's title
    auto* root = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    auto* g = new QGridLayout(GroupBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Button3->setFixedWidth(30);
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("ФИО"), this));
    who->addWidget(Edit1, 1);
    who->addWidget(Button3);
    g->addLayout(who, 0, 0, 1, 6);

    DBEdit1 = new QLineEdit(this);
    DBEdit2 = new QLineEdit(this);
    // These two boxes only mirror the totals read; RecomputePay fills or empties them.
    for (QLineEdit* e : {DBEdit1, DBEdit2}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
    }
    Edit2 = new QLineEdit(this);
    // Digits only and at most two characters, so the worked hours run from 0 to 99 with no sign or
    // fraction.
    ui::MakeDigitsOnly(Edit2);
    Edit2->setMaxLength(2);
    Edit2->setAlignment(Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("Сумма (р.)"), this), 1, 0);
    g->addWidget(DBEdit1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Время (ч.)"), this), 1, 2);
    g->addWidget(DBEdit2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Отработано (ч.)"), this), 1, 4);
    g->addWidget(Edit2, 1, 5);

    QFont bold = font();
    bold.setBold(true);
    Label5 = new QLabel(this);
    Label7 = new QLabel(this);
    LabelRole = new QLabel(this);
    for (QLabel* l : {Label5, Label7}) {
        l->setFont(bold);
        l->setMinimumWidth(90);
    }
    auto* figures = new QHBoxLayout;
    figures->addWidget(new QLabel(QStringLiteral("Цена часса (р.):"), this));
    figures->addWidget(Label5);
    figures->addSpacing(16);
    figures->addWidget(new QLabel(QStringLiteral("ИТОГО:"), this));
    figures->addWidget(Label7);
    figures->addStretch();
    figures->addWidget(LabelRole);
    g->addLayout(figures, 2, 0, 1, 6);
    root->addWidget(GroupBox1);

    auto* middle = new QHBoxLayout;
    DBGrid1 = new ui::DbGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns({ui::Column(QStringLiteral("w_fio"), QStringLiteral("ФИО"), 332),
                         ui::Column(QStringLiteral("vid"), QStringLiteral("Операция"), 187),
                         ui::Column(QStringLiteral("color"), QStringLiteral("Цвет"), 45, Qt::AlignCenter),
                         ui::Column(QStringLiteral("f_time"), QStringLiteral("Время (ч.)"), 78, right),
                         ui::Column(QStringLiteral("f_count"), QStringLiteral("Сумма (р.)"), 86, right, true, ui::Shown::Money)});
    middle->addWidget(DBGrid1, 1);
    auto* side = new QVBoxLayout;
    Button5 = new QPushButton(QStringLiteral("Ср. сдельная"), this);
    Button7 = new QPushButton(QStringLiteral("Удалить"), this);
    Button4 = new QPushButton(QStringLiteral("Покраска"), this);
    Button6 = new QPushButton(QStringLiteral("Навеска"), this);
    for (QPushButton* b : {Button5, Button7, Button4, Button6}) side->addWidget(b);
    side->addStretch();
    middle->addLayout(side);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button2 = new QPushButton(QStringLiteral("Выход"), this);
    Button1->setDefault(true);
    // Only "Сохранить" is the default button; every other button is kept from becoming the target
    // of Enter.
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6, Button7}) b->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    root->addLayout(bottom);

    painting_temp = new db::Dataset(DataModule6->ADO_DB, this);
    painting_temp->setSql(journal::Sql().composition);
    painting_temp_sum = new db::Dataset(DataModule6->ADO_DB, this);
    painting_temp_sum->setSql(journal::Sql().compositionTotals);
    for (db::Dataset* q : {painting_temp, painting_temp_sum}) {
        q->setParam(QStringLiteral("p_id"), 0);
        q->setParam(QStringLiteral("owner"), DataModule6->StagingOwner);
    }
    DBGrid1->setDataset(painting_temp);

    connect(Button3, &QPushButton::clicked, this, &TForm33::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm33::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm33::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm33::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm33::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm33::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Each edit of the hours recomputes the price and the pay at once, without re-reading the
    // composition.
    connect(Edit2, &QLineEdit::textChanged, this, &TForm33::RecomputePay);
    ui::Resizable(this, 880, 460);
}

TForm33::~TForm33() {
    // Leaves the slot alone when another instance has already taken it.
    if (Form33 == this) Form33 = nullptr;
}

void TForm33::OpenFor(journal::PayRole role, const QDate& journalDate, int smenaNo) {
    Role = role;
    if (!journal::RoleTitle(role).isEmpty()) setWindowTitle(journal::RoleTitle(role));
    JournalDate = journalDate;
    // A shift outside 1..4 falls back to 1, e.g. 0 or 5 both give shift 1.
    SmenaNo = smenaNo >= 1 && smenaNo <= 4 ? smenaNo : 1;
    // The worker, the composition parameters and the totals are reset so nothing of an earlier
    // showing carries into this role.
    WorkerId = 0;
    Edit1->clear();
    painting_temp->close();
    painting_temp_sum->close();
    for (db::Dataset* q : {painting_temp, painting_temp_sum}) q->setParam(QStringLiteral("p_id"), 0);
    m_totals = {};
    {
        // The blocker keeps setting the default 8 hours from firing RecomputePay; the explicit
        // call below runs it once, on the zeroed totals.
        const QSignalBlocker block(Edit2);
        Edit2->setText(QStringLiteral("8"));
    }
    RecomputePay();
    ui::ShowModal(this);
}

void TForm33::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show made by the program runs the activation; a spontaneous one from the window
    // system, such as a restore, leaves the buttons and the focus as they are.
    if (!e->spontaneous()) FormActivate();
}

void TForm33::FormActivate() {
    // Without a worker the composition buttons are off; the hanging button stays on because it
    // handles the no-worker case itself.
    SetChoiceEnabled(WorkerId != 0);  // "Навеска" stays enabled
    ShowRole();
    Button3->setFocus();
}

void TForm33::SetChoiceEnabled(bool on) {
    for (QPushButton* b : {Button4, Button5, Button7}) b->setEnabled(on);
}

void TForm33::ShowRole() { LabelRole->setText(journal::RoleText(Role)); }

void TForm33::Button3Click() {
    // leaving the list without a choice keeps the worker and his composition
    if (!Form5->OpenPicker(33)) return;
    Edit1->setText(Form5->PickedFio);
    WorkerId = Form5->PickedId;
    painting_temp->close();
    painting_temp_sum->close();
    // a worker chosen again starts anew
    ui::RunAction([] { journal::DropComposition(DataModule6->ADO_DB, DataModule6->StagingOwner); });
    // From here both datasets read the new worker's composition.
    for (db::Dataset* q : {painting_temp, painting_temp_sum}) q->setParam(QStringLiteral("p_id"), WorkerId);
    RefreshComposition();
    SetChoiceEnabled(true);
}

void TForm33::RefreshComposition() {
    // With no worker there is nothing to read, and the figures stay as last computed.
    if (WorkerId == 0) return;
    // a failure shows its box; the list and the figures keep what they showed
    ui::RunAction([this] {
        db::ReopenTogether({painting_temp, painting_temp_sum});
        // When the reopen throws this assignment is not reached, so m_totals keeps its previous
        // value.
        m_totals = journal::TotalsOf(*painting_temp_sum);
    });
    // Runs after a failed read too, so the shown figures always match m_totals and the hours box.
    RecomputePay();
}

void TForm33::RecomputePay() {
    const int hours = Edit2->text().trimmed().toInt();  // digits only; empty reads as 0
    // A failing computation resets Figures to its default, so the labels never keep a price from
    // earlier inputs.
    if (!ui::RunAction([&] { Figures = journal::ComputePay(m_totals.amount, m_totals.hours, hours, Role); })) Figures = {};
    // The sum and time boxes stay empty until a worker is chosen and the totals are open; right
    // after OpenFor both are blank.
    const bool shown = WorkerId != 0 && painting_temp_sum->isOpen();
    DBEdit1->setText(shown ? m_totals.amount.general(QLocale(), 2) : QString());
    DBEdit2->setText(shown ? m_totals.hours.general() : QString());
    Label5->setText(Figures.price.general(QLocale(), 2));
    Label7->setText(Figures.pay.general(QLocale(), 2));
}

void TForm33::Button4Click() {
    // Guard for direct calls, since FormActivate disables this button without a worker.
    if (WorkerId == 0) return;
    OperationChoice(this)->OpenFor(WorkerId, JournalDate, SmenaNo);
    // The composition is re-read after the choice window's OpenFor returns, whatever was done in
    // it.
    RefreshComposition();
}

void TForm33::Button6Click() {
    // The role changes before the worker check, so the label and the figures switch to hanging
    // even when the error box follows.
    Role = journal::PayRole::Hanging;  // stays until the window is opened again
    ShowRole();
    RecomputePay();
    if (WorkerId == 0) {
        app::ShowMessage(QStringLiteral("Сначала выберите работника (кнопка «...»)."), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // With a worker, hanging goes on exactly as "Покраска": the operation choice, then a re-read.
    Button4Click();
}

void TForm33::Button5Click() {
    if (WorkerId == 0) return;
    // The average-piecework choice gets the worker and the date, but not the shift.
    HoursChoice(this)->OpenFor(WorkerId, JournalDate);
    RefreshComposition();
}

void TForm33::Button7Click() {
    // With the list closed or empty there is no current row whose id could be dropped.
    if (!painting_temp->isOpen() || painting_temp->isEmpty()) return;
    if (app::ShowMessage(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"),
                         app::MB_YESNO | app::MB_ICONQUESTION) != app::IDYES)
        return;
    ui::RunAction([this] {
        // The staged item is removed by the id of the grid's current row; the refresh below shows
        // the list without it.
        journal::DropPaintingItem(DataModule6->ADO_DB, DataModule6->StagingOwner, painting_temp->field(QStringLiteral("id")).asInt64());
    });
    RefreshComposition();
}

void TForm33::Button1Click() {
    if (!painting_temp->isOpen() || painting_temp->isEmpty()) {
        accept();  // nothing gathered: nothing to write
        return;
    }
    // The hours go into the draft as typed text, not as a number.
    journal::PayDraft d;
    d.workerId = WorkerId;
    d.role = Role;
    d.date = JournalDate;
    d.smena = SmenaNo;
    d.hours = Edit2->text();
    if (ui::RunAction([&] { journal::SavePay(DataModule6->ADO_DB, DataModule6->StagingOwner, d); })) {
        accept();  // saved, or nothing gathered to save
        return;
    }
    RefreshComposition();  // refused or failed, nothing written: the window stays as it was, the composition too
}

void TForm33::done(int r) {
    // Every way of closing, whether save, "Выход", Escape or the title bar, passes through done,
    // so the staged composition is dropped each time.
    FormClose();
    QDialog::done(r);
}

void TForm33::FormClose() {
    // a composition is never kept between two showings
    ui::RunAction([] { journal::DropComposition(DataModule6->ADO_DB, DataModule6->StagingOwner); });
    // With both datasets closed, the next showing has empty boxes until a worker is chosen.
    painting_temp->close();
    painting_temp_sum->close();
}
