// The shift entry editor: one production entry and, once it is saved, the auxiliary workers who helped.
#include "windows/journal/Unit11.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/DbError.h"
#include "db/Entries.h"
#include "core/journal/Calendar.h"
#include "core/journal/Statements.h"
#include "core/journal/ShiftEntry.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Revisions.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit48.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/DigitsOnly.h"
#include "windows/ui/Modal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The lazy window is pointed at by the constructor and cleared by the destructor, so other code
// reaching Form11 gets the live editor or nothing.
ui::LazyWindow<TForm11> Form11;

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    Form11 = this;
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    auto* root = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    auto* g = new QGridLayout(GroupBox1);
    // Builds a line edit owned by the dialog; the read-only ones show values the editor fills
    // itself.
    auto box = [this](bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        return e;
    };
    Edit1 = box(true);
    Edit2 = box(true);
    // Name and operation are never typed: the filter turns a click on either box into the matching
    // picker, and without a tab stop focus cannot land there by keyboard.
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setFocusPolicy(Qt::ClickFocus);  // no tab stop; a click opens the pick
        e->installEventFilter(this);
    }
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Button4 = new QPushButton(QStringLiteral("..."), this);
    for (QPushButton* b : {Button3, Button4}) b->setFixedWidth(30);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("ФИО"), this));
    row1->addWidget(Edit1, 2);
    row1->addWidget(Button3);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(QStringLiteral("Операция"), this));
    row1->addWidget(Edit2, 4);
    row1->addWidget(Button4);
    g->addLayout(row1, 0, 0, 1, 8);

    Edit3 = box();
    Edit6 = box();
    Edit5 = box();
    Edit4 = box();
    Edit7 = box(true);
    Edit8 = box(true);
    Edit9 = box(true);
    // Quantity, colour, reject and hours accept only digits.
    for (QLineEdit* e : {Edit3, Edit5, Edit4, Edit6}) ui::MakeDigitsOnly(e);
    // the computed prices and sum are read, never typed: Tab passes them by
    for (QLineEdit* e : {Edit7, Edit8, Edit9}) e->setFocusPolicy(Qt::ClickFocus);
    // no more digits than the columns and the limits of an entry take
    Edit3->setMaxLength(9);
    Edit4->setMaxLength(5);
    Edit6->setMaxLength(2);
    Edit5->setMaxLength(9);
    DTimeP = new QDateEdit(this);
    DTimeP->setCalendarPopup(true);
    DTimeP->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Label6 = new QLabel(QStringLiteral("Цвет"), this);
    // Each pair is a label and the widget under it in columns 0..7 of grid rows 1 and 2. The empty
    // label marks the colour column, which takes Label6 so the label can be enabled and disabled
    // with Edit5.
    const QList<QPair<QString, QWidget*>> row2 = {
        {QStringLiteral("Кол-во"), Edit3}, {QStringLiteral("Время"), Edit6}, {QString(), Edit5},
        {QStringLiteral("Дата"), DTimeP}, {QStringLiteral("Брак"), Edit4}, {QStringLiteral("Цена база"), Edit8},
        {QStringLiteral("Цена итог"), Edit7}, {QStringLiteral("Сумма"), Edit9}};
    for (int i = 0; i < row2.size(); ++i) {
        g->addWidget(row2[i].first.isEmpty() ? Label6 : new QLabel(row2[i].first, this), 1, i);
        g->addWidget(row2[i].second, 2, i);
    }
    root->addWidget(GroupBox1);

    auto* team = new QHBoxLayout;
    DBGrid1 = new ui::DbGrid(this);
    // The helpers grid; the last column shows f_count as money.
    DBGrid1->setColumns({ui::Column(QStringLiteral("fio"), QStringLiteral("ФИО"), 200),
                         ui::Column(QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 160),
                         ui::Column(QStringLiteral("f_time"), QStringLiteral("Время (ч.)"), 80, Qt::AlignRight | Qt::AlignVCenter),
                         ui::Column(QStringLiteral("f_count"), QStringLiteral("Сумма (р.)"), 90, Qt::AlignRight | Qt::AlignVCenter, true, ui::Shown::Money)});
    team->addWidget(DBGrid1, 1);
    auto* panel = new QVBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Подсобные рабочие"), this);
    QFont bold = CheckBox1->font();
    bold.setBold(true);
    CheckBox1->setFont(bold);
    Button5 = new QPushButton(QStringLiteral("Добавить"), this);
    Button7 = new QPushButton(QStringLiteral("Удалить"), this);
    Button6 = new QPushButton(QStringLiteral("Сохранить"), this);
    panel->addWidget(CheckBox1);
    panel->addWidget(Button5);
    panel->addWidget(Button7);
    panel->addWidget(Button6);
    panel->addSpacing(12);
    BrigadeButton = new QPushButton(QStringLiteral("Бригадный наряд..."), this);
    // Not auto-default, so Enter in a box does not open the brigade order.
    BrigadeButton->setAutoDefault(false);
    BrigadeButton->setToolTip(QStringLiteral("Выработка бригады: сумма делится между работниками по часам, ставке и КТУ"));
    panel->addWidget(BrigadeButton);
    connect(BrigadeButton, &QPushButton::clicked, this, &TForm11::BrigadeButtonClick);
    panel->addStretch();
    team->addLayout(panel);
    root->addLayout(team, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Запись"), this);
    Button8 = new QPushButton(QStringLiteral("Новый"), this);
    Button2 = new QPushButton(QStringLiteral("Выход"), this);
    Button1->setDefault(true);
    // Only Button1 stays default, so Enter in any box runs "Запись".
    for (QPushButton* b : {Button8, Button2, Button3, Button4, Button5, Button6, Button7}) b->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addWidget(Button8);
    bottom->addStretch();
    bottom->addWidget(Button2);
    root->addLayout(bottom);

    // Staged auxiliary workers of this owner; the s_id parameter is set to the written entry after
    // "Запись", before the list is read.
    person = new db::Dataset(DataModule6->ADO_DB, this);
    person->setSql(journal::Sql().stagedMembers);
    person->setParam(QStringLiteral("owner"), DataModule6->StagingOwner);
    DBGrid1->setDataset(person);

    connect(Button3, &QPushButton::clicked, this, &TForm11::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm11::Button4Click);
    connect(DTimeP, &QDateEdit::dateChanged, this, &TForm11::DTimePChange);
    // Leaving quantity or hours recomputes the shown prices and sum.
    connect(Edit3, &QLineEdit::editingFinished, this, &TForm11::Edit6Exit);
    connect(Edit6, &QLineEdit::editingFinished, this, &TForm11::Edit6Exit);
    connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
    connect(Button8, &QPushButton::clicked, this, &TForm11::Button8Click);
    // "Выход" rejects, and done() then drops what was staged.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm11::CheckBox1Click);
    connect(Button5, &QPushButton::clicked, this, &TForm11::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &TForm11::Button7Click);
    connect(Button6, &QPushButton::clicked, this, &TForm11::Button6Click);
    // The filter guards the helpers box: it cannot be ticked while hours are zero.
    CheckBox1->installEventFilter(this);
    // typing marks the entry as changed: Esc then asks before the editor closes
    for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6}) connect(e, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(DTimeP, &QDateEdit::dateChanged, this, [this] { m_typed = true; });
    // Tab follows the boxes as they stand: the picks, the row of numbers left to right, the team, the buttons
    QWidget* order[] = {Button3, Button4, Edit3, Edit6, Edit5, DTimeP, Edit4, CheckBox1, DBGrid1,
                        Button5, Button7, Button6, Button1, Button8, Button2};
    // Links each widget to the next in the array: 15 widgets, 14 calls.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    resize(960, 420);
}

TForm11::~TForm11() {
    // Clears the global only if it still points here, so a newer editor is not lost.
    if (Form11 == this) Form11 = nullptr;
}

bool TForm11::eventFilter(QObject* obj, QEvent* e) {
    // A disabled box, as after "Запись", ignores the click. Returning true consumes the release.
    if ((obj == Edit1 || obj == Edit2) && e->type() == QEvent::MouseButtonRelease && static_cast<QLineEdit*>(obj)->isEnabled()) {
        if (obj == Edit1) Button3Click();
        else Button4Click();
        return true;
    }
    // the hours guard: the panel's box cannot be ticked while the entry has no hours
    if (obj == CheckBox1 && (e->type() == QEvent::MouseButtonPress ||
                             (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space))) {
        // Empty or "0" hours give 0, so the press or Space is swallowed and the box stays
        // unticked.
        const double h = DataModule6->NormalizeDecimal(Edit6->text().trimmed()).toDouble();
        if (h <= 0) {
            CheckBox1->setChecked(false);
            app::ShowMessage(QStringLiteral("Время должно быть больше 0"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TForm11::keyPressEvent(QKeyEvent* e) {
    // Esc with no modifiers after typing asks first. Any answer but Yes keeps the editor open;
    // otherwise QDialog handles Esc and rejects.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_typed &&
        app::ShowMessage(QStringLiteral("Позиция не записана. Закрыть без записи?"), QStringLiteral("Выход"),
                         app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) != app::IDYES)
        return;
    QDialog::keyPressEvent(e);
}

void TForm11::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show from code, not one from the window system, resets the editor.
    if (!e->spontaneous()) FormActivate();
}

void TForm11::SetEntryEnabled(bool on) {
    // Edit5 is left out of the list: the colour box needs both editing on and a painting
    // operation.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit8, Edit9, DTimeP, Button1, Button3, Button4})
        w->setEnabled(on);
    // the colour box follows the painting rule while editing
    Edit5->setEnabled(on && journal::IsPaintingKind(Edit2->text()));
    Label6->setEnabled(Edit5->isEnabled());
}

// Turning the panel on enables only the grid and the box; the three buttons wait for the box to be
// ticked.
void TForm11::SetPanelEnabled(bool on) {
    DBGrid1->setEnabled(on);
    CheckBox1->setEnabled(on);
    if (!on)
        for (QPushButton* b : {Button5, Button6, Button7}) b->setEnabled(false);
}

void TForm11::FormActivate() {
    // The helpers panel stays closed until the entry has been written.
    SetEntryEnabled(true);
    CheckBox1->setChecked(false);
    SetPanelEnabled(false);
    Button3->setFocus();
}

void TForm11::Button3Click() {
    // A cancelled pick changes nothing.
    if (!Form5->OpenPicker(1)) return;
    Edit1->setText(Form5->PickedFio);
    WorkerId = Form5->PickedId;
    m_typed = true;
}

void TForm11::Button4Click() {
    // in change and copy modes the list opens on the entry's own operation
    qint64 current = 0;
    // Tag 1 is a new entry; for change and copy the current journal row's operation, if any,
    // preselects the list.
    if (Tag != 1 && Form1->CurSmena && Form1->CurSmena->isOpen() && !Form1->CurSmena->isEmpty())
        current = Form1->CurSmena->field(QStringLiteral("o_id")).asInt64();
    // After a pick the price is rebuilt: base price from the tier of the entry's date, then the
    // piece price from that base, the date's day-off flag and the shift.
    if (Form4->OpenPicker(current)) {
        ProductId = Form4->PickedProductId;
        OperId = Form4->PickedOperId;
        ProductKind = Form4->PickedKind;
        BasePrice = Form4->PickedBasePrice;
        // the tiers in force on the entry's own date (the list shows the journal's day)
        ui::RunAction([&] {
            const refbooks::TierSetOn tiers = refbooks::TierOn(DataModule6->ADO_DB, OperId, DTimeP->date());
            // If the tier read fails or finds nothing, the list's base price stays.
            if (tiers.found) BasePrice = tiers.basePrice;
        });
        PricedOn = DTimeP->date();
        // the day-off factor of the entry's own date, not of the journal's day
        PricedDayOff = Form1->WorkDayOff(DTimeP->date());
        PiecePrice = refbooks::PickPrice(BasePrice, PricedDayOff, Form1->SmenaNo);
        Edit2->setText(Form4->PickedText);
        m_typed = true;
    }
    // Runs also after a cancelled pick, refreshing the colour box and the shown prices.
    ApplyColourRule();
    Edit6Exit();
}

void TForm11::Button5Click() {
    // Returns unless the picker ended with choice 1.
    if (!Form5->OpenPicker(11) || Form5->Chosen != 1) return;
    WorkerId = MemberId = Form5->PickedId;
    MemberHours = Form5->PickedHours;
    // Text that does not parse counts as zero.
    const auto number = [](const QLineEdit* e) { return db::Decimal::ParseTyped(e->text()).value_or(db::Decimal()); };
    // Good pieces are quantity minus reject: 100 made with 5 rejected gives 95.
    MemberRate = journal::MemberRate(PiecePrice, number(Edit3) - number(Edit4), number(Edit6));
    // Closed while the member is staged, then read again with it.
    person->close();
    ui::RunSave([&] {
        journal::StageMember(DataModule6->ADO_DB, DataModule6->StagingOwner, EntryId, MemberId, MemberRate, MemberHours);
    });
    ReopenStaged();
}

// Tag 1 marks a new entry. Reject and hours restart at "0", not empty, so the required-field check
// passes for them.
void TForm11::ClearForNew() {
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit5}) box->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    person->close();
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    Tag = 1;
}

void TForm11::NewEntry(const QDate& date) {
    {
        // Blocked so setting the date neither reprices through DTimePChange nor marks the entry as
        // typed.
        const QSignalBlocker block(DTimeP);
        DTimeP->setDate(date);
    }
    PiecePrice = db::Decimal();
    PricedDayOff = Form1->WorkDayOff(date);
    PricedOn = date;
    ClearForNew();
    EntryId = 0;
    BasePrice = db::Decimal();
    // No snapshot: the save treats it as a new row.
    Original.reset();
    ApplyColourRule();
    m_typed = false;
    ui::ShowModal(this);
}

void TForm11::EditEntry(const db::Dataset& row, bool asCopy) {
    setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    // Tag 3 is a copy, Tag 2 a change; Button1Click saves a change as an update of the journal row
    // and a copy as a new row.
    Tag = asCopy ? 3 : 2;
    const auto text = [&row](const char* field) { return row.field(QString::fromLatin1(field)).asString().trimmed(); };
    PiecePrice = db::Decimal::Of(row.field(QStringLiteral("cena")));
    BasePrice = db::Decimal();  // the price list is closed: no base price until an operation is picked
    // to 4 places, halves to even, as the entry stores its price
    Edit7->setText(PiecePrice.rounded(4, db::Rounding::HalfEven).general());
    // The shown sum is quantity times stored price, e.g. 12 pieces at 1.25 give 15.
    Edit9->setText((db::Decimal::Of(row.field(QStringLiteral("kol_vo"))) * PiecePrice).rounded(4, db::Rounding::HalfEven).general());
    {
        const QSignalBlocker block(DTimeP);
        DTimeP->setDate(row.field(QStringLiteral("data")).asDate());
    }
    // the stored price is taken as priced for its own day
    PricedDayOff = Form1->WorkDayOff(DTimeP->date());
    PricedOn = DTimeP->date();
    Edit1->setText(text("fio"));
    // The operation box holds "marka; vid; naimen", and the painting test later reads this joined
    // text.
    Edit2->setText(text("marka") + QStringLiteral("; ") + text("vid") + QStringLiteral("; ") +
                   db::NaimenText(row.field(QStringLiteral("naimen")).asInteger()));
    Edit3->setText(text("kol_vo"));
    Edit4->setText(text("brak"));
    WorkerId = row.field(QStringLiteral("w_id")).asInt64();
    ProductId = row.field(QStringLiteral("i_id")).asInt64();
    OperId = row.field(QStringLiteral("o_id")).asInt64();
    Edit6->setText(QString::number(row.field(QStringLiteral("time")).asInt64()));
    // The row as it was read, handed to the save of a change.
    Original = journal::SnapshotOf(row);
    EntryId = 0;  // nothing is staged before this entry is written
    DataModule6->Oper->close();
    DataModule6->Oper->setFiltered(false);
    if (journal::IsPaintingKind(text("vid"))) {
        Edit5->setEnabled(true);
        Label6->setEnabled(true);
        Edit5->setText(text("color"));
    } else {
        Edit5->clear();
        Edit5->setEnabled(false);
        Label6->setEnabled(false);
    }
    m_typed = false;
    ui::ShowModal(this);
    // After the editor closes a copy leaves Tag at 0; Button1Click treats 0, like 2, as a change.
    if (asCopy) Tag = 0;
}

void TForm11::ApplyColourRule() {
    // A non-painting operation loses its colour, so 0 is saved as the colour number.
    const bool painting = journal::IsPaintingKind(Edit2->text());
    if (!painting) Edit5->clear();
    Edit5->setEnabled(painting);
    Label6->setEnabled(painting);
}

void TForm11::Edit6Exit() {
    // Empty boxes become "0" before the price and sum are shown.
    if (Edit6->text().isEmpty()) Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty()) Edit3->setText(QStringLiteral("0"));
    // to 4 places, halves to even, as the entry stores its price
    const db::Decimal pieces = db::Decimal::ParseTyped(Edit3->text()).value_or(db::Decimal());
    Edit7->setText(PiecePrice.rounded(4, db::Rounding::HalfEven).general());
    Edit8->setText(BasePrice.rounded(4, db::Rounding::HalfEven).general());
    // The sum uses the full quantity, reject included: 40 pieces at 2.5 show 100.
    Edit9->setText((pieces * PiecePrice).rounded(4, db::Rounding::HalfEven).general());
}

void TForm11::DTimePChange() {
    const QDate day = DTimeP->date();
    const bool dayOff = Form1->WorkDayOff(day);
    // another tier set on the new day (a price revision between the days) prices the entry anew
    refbooks::DatedPrice moved{journal::RepriceForDay(PiecePrice, PricedDayOff, dayOff), std::nullopt};
    ui::RunAction([&] {
        // Reprices from the date and day-off the price was last set for to the new date's.
        moved = refbooks::RepriceForDate(DataModule6->ADO_DB, OperId, PiecePrice, PricedOn, PricedDayOff, day, dayOff, Form1->SmenaNo);
    });
    PiecePrice = moved.price;
    if (moved.base) BasePrice = *moved.base;
    // Records what the price now stands for, so the next change reprices from this day.
    PricedOn = day;
    PricedDayOff = dayOff;
    Edit6Exit();
}

void TForm11::RefreshKeepingRow(db::Dataset* q) {
    // Row numbers start at 1. A closed query keeps 0, and after the re-read the first row stays
    // current.
    const int recNo = q->isOpen() ? q->recNo() : 0;
    q->reopen();
    if (q->recordCount() > 0 && recNo >= 1) q->setRecNo(recNo);
}

void TForm11::Button1Click() {
    // Colour is required only for a painting operation.
    bool missing = journal::IsPaintingKind(Edit2->text()) && Edit5->text().trimmed().isEmpty();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit6}) missing = missing || e->text().trimmed().isEmpty();
    if (missing) {
        app::ShowMessage(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    db::Dataset* q = DataModule6->SmenaQuery(Form1->SmenaNo);
    // An empty colour counts as 0.
    ColorNo = Edit5->text().trimmed().isEmpty() ? 0 : Edit5->text().trimmed().toInt();
    journal::EntryDraft d;
    d.workerId = WorkerId;
    d.operId = OperId;
    d.productId = ProductId;
    d.piecePrice = PiecePrice;
    d.kolVo = Edit3->text().trimmed();
    d.brak = Edit4->text().trimmed();
    d.hours = Edit6->text().trimmed();
    d.date = DTimeP->date();
    // A shift outside 1..4 is saved as 1.
    d.smena = Form1->SmenaNo >= 1 && Form1->SmenaNo <= 4 ? Form1->SmenaNo : 1;
    d.color = ColorNo;
    std::optional<qint64> changeId;
    // Only a change updates a row: the current row of the shift query must exist, else the click
    // does nothing. New and copy leave changeId empty.
    if (Tag != 1 && Tag != 3) {
        if (!q->isOpen() || q->isEmpty()) return;
        changeId = q->field(QStringLiteral("id")).asInt64();
        d.original = Original;
    }
    qint64 saved = 0;
    // refused or failed: nothing was written; the editor stays as it was, the boxes keep what was typed
    if (!ui::RunAction([&] { saved = journal::SaveEntry(DataModule6->ADO_DB, d, changeId); })) return;
    // the auxiliary workers are staged under the entry just written, also when it was changed
    EntryId = saved;
    m_typed = false;
    Form1->ShowStatus(QStringLiteral("Записано"));
    // saved: a failed re-read of the journal must not look like a failed save
    ui::RunAction([&] { RefreshKeepingRow(q); });
    // The three time-sheet queries are closed, dropping rows read before this save.
    for (int n = 1; n <= 3; ++n) DataModule6->HTabelQuery(n)->close();
    // The written entry is locked; the helpers panel opens for it, listing what is staged under
    // EntryId.
    SetEntryEnabled(false);
    Edit5->setEnabled(false);
    person->close();
    person->setParam(QStringLiteral("s_id"), EntryId);
    ReopenStaged();
    SetPanelEnabled(true);
}

void TForm11::ReopenStaged() {
    ui::RunAction([this] { person->reopen(); });
}

void TForm11::Button8Click() {
    // Unsaved helpers get a question. With Yes, m_saveForNew keeps Button6Click from closing the
    // editor.
    if (person->isOpen() && !person->isEmpty()) {
        if (app::ShowMessage(QStringLiteral("Данные о подсобных рабочих не сохранены. Сохранить?"), QStringLiteral("Удаление"),
                             app::MB_YESNO | app::MB_ICONEXCLAMATION) == app::IDYES) {
            m_saveForNew = true;
            Button6Click();
        }
    }
    // what was not saved goes now, not when the editor closes
    ui::RunAction([this] { journal::DropStaged(DataModule6->ADO_DB, DataModule6->StagingOwner, EntryId); });
    ClearForNew();
    WorkerId = OperId = ProductId = MemberId = EntryId = 0;
    ProductKind = ColorNo = 0;
    PiecePrice = MemberRate = MemberHours = BasePrice = db::Decimal();
    SetEntryEnabled(true);
    SetPanelEnabled(false);
    Button3->setFocus();
    CheckBox1->setChecked(false);
    m_typed = false;
}

void TForm11::CheckBox1Click() {
    // The helpers buttons and grid follow the box.
    const bool on = CheckBox1->isChecked();
    for (QPushButton* b : {Button5, Button6, Button7}) b->setEnabled(on);
    DBGrid1->setEnabled(on);
}

void TForm11::Button7Click() {
    // Removes the current staged row by its pt_id after a question that defaults to No.
    if (!person->isOpen() || person->isEmpty()) return;
    if (app::ShowMessage(QStringLiteral("Убрать из списка подсобного рабочего %1?").arg(person->field(QStringLiteral("fio")).asString().trimmed()),
                         QStringLiteral("Удаление"), app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) != app::IDYES)
        return;
    ui::RunAction([this] {
        journal::DropStagedRow(DataModule6->ADO_DB, DataModule6->StagingOwner, person->field(QStringLiteral("pt_id")).asInt64());
    });
    ReopenStaged();
}

void TForm11::Button6Click() {
    // With nothing staged there is nothing to write; the editor just closes or, from "Новый",
    // stays.
    if (person->isOpen() && !person->isEmpty()) {
        const bool saved = ui::RunAction([this] {
            journal::SaveMembers(DataModule6->ADO_DB, DataModule6->StagingOwner, EntryId, ProductId, DTimeP->date(),
                                 Form1->SmenaNo >= 1 && Form1->SmenaNo <= 4 ? Form1->SmenaNo : 1, ColorNo);
        });
        if (!saved) {  // nothing of the team was written; the staged rows stay
            m_saveForNew = false;
            ReopenStaged();
            return;
        }
        // Saved: the entry boxes open for the next entry, the panel closes and the journal's
        // current view is read again on the same row.
        SetEntryEnabled(true);
        person->close();
        SetPanelEnabled(false);
        Form1->ShowStatus(QStringLiteral("Записано"));
        ui::RunAction([this] {
            if (Form1->CurSmena && Form1->CurSmena->isOpen()) RefreshKeepingRow(Form1->CurSmena);
        });
    }
    // Called from "Новый": the flag is spent and the editor stays open.
    if (m_saveForNew) {
        m_saveForNew = false;
        return;
    }
    accept();
}

void TForm11::done(int r) {
    // Every way out (accept, reject, Esc) drops the staged rows first.
    FormClose();
    QDialog::done(r);
}

void TForm11::FormClose() {
    // Deletes what is staged for this owner under EntryId, so unsaved helpers do not outlive the
    // editor.
    ui::RunAction([this] { journal::DropStaged(DataModule6->ADO_DB, DataModule6->StagingOwner, EntryId); });
    person->close();
}

void TForm11::BrigadeButtonClick() {
    // the editor's operation, date and worker start the order; the journal's view gives the shift
    TForm48::Start s;
    s.date = DTimeP->date();
    // Without the journal, shift 1.
    s.smena = Form1 ? Form1->SmenaNo : 1;
    // The operation is passed only with a positive base price; after EditEntry that means one was
    // picked or a date change found one.
    if (OperId != 0 && BasePrice.sign() > 0) {
        s.productId = ProductId;
        s.operId = OperId;
        s.operText = Edit2->text();
        s.basePrice = BasePrice;
    }
    s.brigadierId = WorkerId;
    s.brigadierName = Edit1->text().trimmed();
    // Non-numeric hours give 0; the rest are held between 0 and journal::kMaxMemberHours.
    s.brigadierHours = qBound(0, Edit6->text().toInt(), journal::kMaxMemberHours);
    Form48->NewOrder(s);
}
