// The brigade order: one operation's output of a day and shift done by a brigade, its members with
// their hours and КТУ, the method of the split with a live preview of every share, save and delete.
#include "windows/journal/Unit48.h"
#include "core/journal/Calendar.h"
#include "core/journal/ShiftEntry.h"
#include "core/refbooks/Prices.h"
#include "db/DbError.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/Action.h"
#include "windows/ui/DigitsOnly.h"
#include "windows/ui/Display.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"
#include "windows/ui/Remember.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// The window's one registered instance; the destructor clears it only while it still points there.
ui::LazyWindow<TForm48> Form48;

using db::Decimal;
using journal::BrigadeMember;
using journal::SplitMethod;

namespace {
// Column order of the members table; kColumns is their count, seven, and sizes the table.
enum Column { kName, kBrigadier, kHours, kRate, kKtu, kWeight, kShare, kColumns };

// Shift 4 is overtime; 1 to 3 read as numbered shifts.
QString ShiftText(int n) { return n == 4 ? QStringLiteral("Переработка") : QStringLiteral("Смена №%1").arg(n); }

// Text that does not parse counts as a default Decimal, so an empty pieces or defects box does not
// stop the preview.
Decimal Typed(const QLineEdit* e) { return Decimal::ParseTyped(e->text()).value_or(Decimal()); }
}  // namespace

TForm48::TForm48(QWidget* parent) : QDialog(parent) {
    Form48 = this;
    setWindowTitle(QStringLiteral("Бригадный наряд (48)"));
    auto* root = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    DateEdit = new QDateEdit(this);
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ShiftBox = new QComboBox(this);
    // Each item keeps its shift number as data, which Draft and UpdatePreview read through
    // currentData.
    for (int n = 1; n <= 4; ++n) ShiftBox->addItem(ShiftText(n), n);
    OperEdit = new QLineEdit(this);
    OperEdit->setReadOnly(true);
    OperEdit->setMinimumWidth(360);
    OperButton = new QPushButton(QStringLiteral("&Операция..."), this);
    ColorEdit = new QLineEdit(this);
    PiecesEdit = new QLineEdit(this);
    DefectsEdit = new QLineEdit(this);
    for (QLineEdit* e : {ColorEdit, PiecesEdit, DefectsEdit}) {
        ui::MakeDigitsOnly(e);
        e->setMaximumWidth(110);
    }
    PriceLabel = new QLabel(this);
    AmountLabel = new QLabel(this);
    QFont bold = AmountLabel->font();
    bold.setBold(true);
    AmountLabel->setFont(bold);
    MethodBox = new QComboBox(this);
    // Each item keeps its SplitMethod as int data, which Draft casts back and OpenOrder searches
    // for the stored method.
    for (SplitMethod m : {SplitMethod::Hours, SplitMethod::GradeRate, SplitMethod::GradeRateKtu})
        MethodBox->addItem(journal::MethodName(m), static_cast<int>(m));
    // Each label gets its box as buddy, so the label's & letter moves the focus to that box.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Дата:", DateEdit), 0, 0);
    grid->addWidget(DateEdit, 0, 1);
    grid->addWidget(label("&Смена:", ShiftBox), 0, 2);
    grid->addWidget(ShiftBox, 0, 3);
    grid->addWidget(OperButton, 1, 0);
    grid->addWidget(OperEdit, 1, 1, 1, 5);
    grid->addWidget(label("&Кол-во:", PiecesEdit), 2, 0);
    grid->addWidget(PiecesEdit, 2, 1);
    grid->addWidget(label("&Брак:", DefectsEdit), 2, 2);
    grid->addWidget(DefectsEdit, 2, 3);
    grid->addWidget(label("&Цвет:", ColorEdit), 2, 4);
    grid->addWidget(ColorEdit, 2, 5);
    grid->addWidget(new QLabel(QStringLiteral("Цена за шт.:"), this), 3, 0);
    grid->addWidget(PriceLabel, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сумма бригады:"), this), 3, 2);
    grid->addWidget(AmountLabel, 3, 3);
    grid->addWidget(label("&Распределение:", MethodBox), 4, 0);
    grid->addWidget(MethodBox, 4, 1, 1, 3);
    grid->setColumnStretch(5, 1);
    root->addLayout(grid);

    Members = new QTableWidget(0, kColumns, this);
    Members->setHorizontalHeaderLabels({QStringLiteral("ФИО"), QStringLiteral("Бригадир"), QStringLiteral("Часы"),
                                        QStringLiteral("Ставка, р./ч"), QStringLiteral("КТУ"), QStringLiteral("Вес"),
                                        QStringLiteral("Доля (р.)")});
    QFont head = Members->horizontalHeader()->font();
    head.setBold(true);
    Members->horizontalHeader()->setFont(head);
    Members->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    // Share and rate get 100 pixels, the other small columns 82, while the name column stretches.
    for (int c : {kBrigadier, kHours, kRate, kKtu, kWeight, kShare}) Members->setColumnWidth(c, c == kShare || c == kRate ? 100 : 82);
    Members->setSelectionBehavior(QAbstractItemView::SelectRows);
    Members->setSelectionMode(QAbstractItemView::SingleSelection);
    Members->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Members->verticalHeader()->hide();
    auto* middle = new QHBoxLayout;
    middle->addWidget(Members, 1);
    auto* side = new QVBoxLayout;
    AddButton = new QPushButton(QStringLiteral("Д&обавить..."), this);
    RemoveButton = new QPushButton(QStringLiteral("&Убрать"), this);
    side->addWidget(AddButton);
    side->addWidget(RemoveButton);
    side->addStretch();
    middle->addLayout(side);
    root->addLayout(middle, 1);

    PreviewLabel = new QLabel(this);
    PreviewLabel->setWordWrap(true);
    PreviewLabel->setMinimumHeight(48);
    root->addWidget(PreviewLabel);

    auto* bottom = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("&Записать"), this);
    DeleteButton = new QPushButton(QStringLiteral("Уда&лить наряд"), this);
    ExitButton = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {OperButton, AddButton, RemoveButton, SaveButton, DeleteButton, ExitButton}) b->setAutoDefault(false);
    bottom->addWidget(SaveButton);
    bottom->addWidget(DeleteButton);
    bottom->addStretch();
    bottom->addWidget(ExitButton);
    root->addLayout(bottom);

    connect(OperButton, &QPushButton::clicked, this, &TForm48::OperButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TForm48::AddButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TForm48::RemoveButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TForm48::SaveButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TForm48::DeleteButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of date, shift, method, pieces or defects re-runs the preview; the hours and КТУ
    // boxes are connected per row in AddMemberRow.
    connect(DateEdit, &QDateEdit::dateChanged, this, &TForm48::UpdatePreview);
    connect(ShiftBox, &QComboBox::currentIndexChanged, this, &TForm48::UpdatePreview);
    connect(MethodBox, &QComboBox::currentIndexChanged, this, &TForm48::UpdatePreview);
    for (QLineEdit* e : {PiecesEdit, DefectsEdit}) connect(e, &QLineEdit::textChanged, this, &TForm48::UpdatePreview);
    connect(Members, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Fills made by the program and other columns are ignored; ticking a row makes it the only
        // brigadier, while unticking only refreshes the preview.
        if (m_filling || it->column() != kBrigadier) return;
        if (it->checkState() == Qt::Checked) SetBrigadier(it->row());
        UpdatePreview();
    });
    ui::Resizable(this, 860, 560);
}

TForm48::~TForm48() {
    if (Form48 == this) Form48 = nullptr;
}

void TForm48::Clear() {
    // m_filling keeps UpdatePreview and the brigadier handler quiet while every field is reset.
    m_filling = true;
    OrderId = ProductId = OperId = 0;
    // Without a base price, UpdatePreview reprices a stored price instead of picking one from the
    // norm; PricedShift and PricedDayOff are left for the caller to set.
    BasePrice.reset();
    PiecePrice = Decimal();
    OperEdit->clear();
    ColorEdit->clear();
    PiecesEdit->setText(QStringLiteral("0"));
    DefectsEdit->setText(QStringLiteral("0"));
    MethodBox->setCurrentIndex(0);
    Members->setRowCount(0);
    m_members.clear();
    m_filling = false;
}

void TForm48::NewOrder(const Start& s) {
    Clear();
    m_filling = true;
    setWindowTitle(QStringLiteral("Новый бригадный наряд (48)"));
    DateEdit->setDate(s.date);
    // The shift is clamped to 1..4 before it becomes an index, e.g. 0 selects shift 1 and 7
    // selects overtime.
    ShiftBox->setCurrentIndex(qBound(1, s.smena, 4) - 1);
    ProductId = s.productId;
    OperId = s.operId;
    OperEdit->setText(s.operText);
    // A base price is kept only with an operation, so the first preview prices from the norm for
    // the chosen day and shift.
    if (s.operId != 0) BasePrice = s.basePrice;
    PricedShift = s.smena;
    if (s.brigadierId != 0) {
        BrigadeMember b;
        b.workerId = s.brigadierId;
        b.name = s.brigadierName;
        b.hours = s.brigadierHours;
        b.brigadier = true;
        // The start's brigadier is completed from the book before its row is made; if that read
        // fails the row still appears with what the start gave.
        ui::RunAction([&] {
            std::vector<BrigadeMember> one{b};
            journal::FillFromBook(DataModule6->ADO_DB, one);
            b = one.front();
        });
        AddMemberRow(b);
    }
    // A new order has nothing stored to delete.
    DeleteButton->setEnabled(false);
    m_filling = false;
    // The colour rule and the preview run only after m_filling is off, otherwise UpdatePreview
    // would return at once.
    ApplyColourRule();
    UpdatePreview();
    ui::ShowModal(this);
}

bool TForm48::OpenOrder(qint64 orderId) {
    std::optional<journal::BrigadeOrder> o;
    // A failed read or a missing order answers false and shows nothing.
    if (!ui::RunAction([&] { o = journal::ReadBrigade(DataModule6->ADO_DB, orderId); })) return false;
    if (!o) {
        app::ShowMessage(QStringLiteral("Наряд удалил другой пользователь."), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return false;
    }
    Clear();
    m_filling = true;
    const journal::BrigadeDraft& d = o->draft;
    OrderId = orderId;
    setWindowTitle(QStringLiteral("Бригадный наряд №%1 (48)").arg(orderId));
    DateEdit->setDate(d.date);
    ShiftBox->setCurrentIndex(qBound(1, d.smena, 4) - 1);
    ProductId = d.productId;
    OperId = d.operId;
    OperEdit->setText(o->product + QStringLiteral("; ") + o->operation);
    // Colour 0 shows as an empty box.
    ColorEdit->setText(d.color ? QString::number(d.color) : QString());
    PiecesEdit->setText(d.kolVo);
    DefectsEdit->setText(d.brak);
    MethodBox->setCurrentIndex(MethodBox->findData(static_cast<int>(d.method)));
    // the stored price, taken as priced for its own day and shift; a new pick prices from the norm again
    PiecePrice = d.piecePrice;
    // The journal's calendar decides the day off when the journal window exists, else the database
    // does; this is the flag the stored price is taken to carry.
    PricedDayOff = Form1 ? Form1->WorkDayOff(d.date) : journal::IsDayOff(DataModule6->ADO_DB, d.date);
    PricedShift = d.smena;
    std::vector<BrigadeMember> members = d.members;
    // Members are completed from the book; if that fails they are listed as stored.
    ui::RunAction([&] { journal::FillFromBook(DataModule6->ADO_DB, members); });
    for (const BrigadeMember& m : members) AddMemberRow(m);
    DeleteButton->setEnabled(true);
    m_filling = false;
    ApplyColourRule();
    UpdatePreview();
    ui::ShowModal(this);
    return true;
}

void TForm48::AddMemberRow(const BrigadeMember& m) {
    // The caller's m_filling is restored at the end, so a row added during NewOrder or OpenOrder
    // does not end their fill early.
    const bool filling = m_filling;
    m_filling = true;
    const int row = Members->rowCount();
    Members->insertRow(row);
    // m_members runs parallel to the rows: row r of the table is element r, and RemoveButtonClick
    // erases both together.
    m_members.push_back(m);
    Members->setItem(row, kName, new QTableWidgetItem(m.name));
    auto* brig = new QTableWidgetItem;
    brig->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    brig->setCheckState(m.brigadier ? Qt::Checked : Qt::Unchecked);
    Members->setItem(row, kBrigadier, brig);
    auto* hours = new QSpinBox(Members);
    // The box itself holds the hours within 0..kMaxMemberHours.
    hours->setRange(0, journal::kMaxMemberHours);
    hours->setValue(m.hours);
    Members->setCellWidget(row, kHours, hours);
    connect(hours, &QSpinBox::valueChanged, this, &TForm48::UpdatePreview);
    // A member without a grade rate shows words instead of a number.
    auto* rate = new QTableWidgetItem(m.gradeRate ? m.gradeRate->general() : QStringLiteral("не задана"));
    rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Members->setItem(row, kRate, rate);
    auto* ktu = new QDoubleSpinBox(Members);
    // КТУ from 0 to 3 in steps of 0.05 with two decimals; the stored Decimal goes in through its
    // text.
    ktu->setRange(0, 3);
    ktu->setDecimals(2);
    ktu->setSingleStep(0.05);
    ktu->setValue(m.ktu.toString().toDouble());
    Members->setCellWidget(row, kKtu, ktu);
    connect(ktu, &QDoubleSpinBox::valueChanged, this, &TForm48::UpdatePreview);
    // Weight and share cells exist from the start, so UpdatePreview can set their text on any row.
    for (int c : {kWeight, kShare}) {
        auto* it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Members->setItem(row, c, it);
    }
    m_filling = filling;
}

void TForm48::SetBrigadier(int row) {
    // Exactly the given row ends ticked, e.g. with three rows and row 1, rows 0 and 2 are
    // unticked; m_filling stops these changes from re-entering the itemChanged handler.
    m_filling = true;
    for (int r = 0; r < Members->rowCount(); ++r) Members->item(r, kBrigadier)->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

journal::BrigadeDraft TForm48::Draft() const {
    journal::BrigadeDraft d;
    d.date = DateEdit->date();
    d.smena = ShiftBox->currentData().toInt();
    d.productId = ProductId;
    d.operId = OperId;
    // A disabled colour box, that is a non-painting operation, stores colour 0.
    d.color = ColorEdit->isEnabled() ? ColorEdit->text().toInt() : 0;
    d.kolVo = PiecesEdit->text().trimmed();
    d.brak = DefectsEdit->text().trimmed();
    d.piecePrice = PiecePrice;
    d.method = static_cast<SplitMethod>(MethodBox->currentData().toInt());
    // Bounded by both the rows and m_members, so a mismatch never reads past either.
    for (int r = 0; r < Members->rowCount() && r < int(m_members.size()); ++r) {
        BrigadeMember m = m_members[r];
        // Hours, КТУ and the brigadier tick come from the table; the rest of the member is as
        // stored or picked.
        m.hours = static_cast<QSpinBox*>(Members->cellWidget(r, kHours))->value();
        // the box's value to its two decimals
        m.ktu = Decimal::FromDouble(static_cast<QDoubleSpinBox*>(Members->cellWidget(r, kKtu))->value())
                    .value_or(Decimal())
                    .rounded(2, db::Rounding::HalfEven);
        m.brigadier = Members->item(r, kBrigadier)->checkState() == Qt::Checked;
        d.members.push_back(m);
    }
    return d;
}

void TForm48::UpdatePreview() {
    // During a fill the preview waits for the explicit call made at its end.
    if (m_filling) return;
    // the price as the editor prices: the norm price with the day off of the order's own date and the
    // shift's factor; a stored price moves with the day-off flag of a new date
    const QDate date = DateEdit->date();
    const int shift = ShiftBox->currentData().toInt();
    // Without the journal window the date counts as a working day.
    const bool dayOff = Form1 ? Form1->WorkDayOff(date) : false;
    QString priceProblem;
    if (BasePrice) {
        // With a base price the norm prices the day and the shift directly, so a shift change
        // needs no warning.
        PiecePrice = refbooks::PickPrice(*BasePrice, dayOff, shift);
    } else if (OperId != 0) {
        // Because PricedDayOff is updated below on every call, each call moves a stored price only
        // by the change of the day-off flag since the previous call.
        PiecePrice = journal::RepriceForDay(PiecePrice, PricedDayOff, dayOff);
        // A stored price cannot take another shift's factor here; e.g. an order stored on shift 2
        // and switched to shift 3 stays refused until an operation is picked again.
        if (shift != PricedShift)
            priceProblem = QStringLiteral("Смена изменена: выберите операцию заново, чтобы цена взяла множитель новой смены.");
    }
    PricedDayOff = dayOff;
    PriceLabel->setText(OperId ? journal::StoredPiecePrice(PiecePrice).general() : QString());
    // Good pieces are pieces less defects, floored at zero for the amount: 10 and 3 give 7, while
    // 3 and 5 give −2 and an amount on zero pieces.
    const Decimal good = Typed(PiecesEdit) - Typed(DefectsEdit);
    const Decimal amount = journal::BrigadeAmount(PiecePrice, good.sign() > 0 ? good : Decimal());
    AmountLabel->setText(OperId ? ui::MoneyText(amount) + QStringLiteral(" р.") : QString());

    const journal::BrigadeDraft d = Draft();
    m_filling = true;
    // Weight and share are cleared first, so a refused split never leaves earlier shares on
    // screen.
    for (int r = 0; r < Members->rowCount(); ++r) {
        Members->item(r, kWeight)->setText(QString());
        Members->item(r, kShare)->setText(QString());
    }
    QString problem = priceProblem;
    // The draft is checked only when the price is fine, so the first problem found is the one
    // shown.
    if (problem.isEmpty()) problem = journal::BrigadeDraftError(d);
    if (problem.isEmpty()) {
        try {
            // Share r is written to row r in order.
            const journal::Split s = journal::SplitAmount(amount, d.method, d.members);
            for (int r = 0; r < int(s.shares.size()); ++r) {
                Members->item(r, kWeight)->setText(s.shares[r].weight.general());
                Members->item(r, kShare)->setText(ui::MoneyText(s.shares[r].share));
            }
            // The rounding remainder goes to the member at remainderTo, named in the preview.
            const QString to = d.members[s.remainderTo].name;
            PreviewLabel->setStyleSheet(QString());
            PreviewLabel->setText(journal::RemainderRule() + QLatin1Char('\n') +
                                  QStringLiteral("Остаток округления %1 р. — на долю: %2").arg(s.remainder.fixed(2, db::Rounding::HalfEven), to));
        } catch (const db::Refused& r) {
            problem = r.text();
        }
    }
    if (!problem.isEmpty()) {
        // The red style sheet is the error mark SaveButtonClick checks; a preview without a
        // problem resets it to empty.
        PreviewLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(200,0,0); }"));
        PreviewLabel->setText(problem);
    }
    m_filling = false;
}

void TForm48::ApplyColourRule() {
    // The painting kind is judged from the operation text; other operations lose their colour and
    // the box is switched off.
    const bool painting = journal::IsPaintingKind(OperEdit->text());
    if (!painting) ColorEdit->clear();
    ColorEdit->setEnabled(painting);
}

void TForm48::OperButtonClick() {
    if (!Form4->OpenPicker(OperId)) return;
    ProductId = Form4->PickedProductId;
    OperId = Form4->PickedOperId;
    // The picked base price replaces the stored one, and the current shift becomes the priced one,
    // so the shift warning clears.
    BasePrice = Form4->PickedBasePrice;
    PricedShift = ShiftBox->currentData().toInt();
    OperEdit->setText(Form4->PickedText);
    ApplyColourRule();
    UpdatePreview();
}

void TForm48::AddButtonClick() {
    // Nothing happens unless the worker list returns with Chosen equal to 1.
    if (!Form5->OpenPicker(11) || Form5->Chosen != 1) return;
    // The same worker cannot join the brigade twice; the check is by worker id.
    for (const BrigadeMember& m : m_members)
        if (m.workerId == Form5->PickedId) {
            app::ShowMessage(QStringLiteral("Работник «%1» уже в бригаде.").arg(m.name), QStringLiteral("Ошибка"),
                             app::MB_OK | app::MB_ICONERROR);
            return;
        }
    BrigadeMember m;
    m.workerId = Form5->PickedId;
    m.name = Form5->PickedFio;
    // Hours from the list are clamped into the hours box's range.
    m.hours = qBound(0, Form5->PickedHours, journal::kMaxMemberHours);
    m.brigadier = m_members.empty();  // the first one leads until another is ticked
    // The member is completed from the book; if that fails the row keeps what the list gave.
    ui::RunAction([&] {
        std::vector<BrigadeMember> one{m};
        journal::FillFromBook(DataModule6->ADO_DB, one);
        m = one.front();
    });
    AddMemberRow(m);
    UpdatePreview();
}

void TForm48::RemoveButtonClick() {
    const int row = Members->currentRow();
    // Without a selected row, or with one past m_members, nothing is removed.
    if (row < 0 || row >= int(m_members.size())) return;
    const bool wasBrigadier = Members->item(row, kBrigadier)->checkState() == Qt::Checked;
    m_filling = true;
    Members->removeRow(row);
    m_members.erase(m_members.begin() + row);
    m_filling = false;
    // Removing the brigadier hands the role to the first remaining row; an empty table keeps none.
    if (wasBrigadier && Members->rowCount() > 0) SetBrigadier(0);
    UpdatePreview();
}

void TForm48::SaveButtonClick() {
    // The preview is refreshed first, so the check below judges the current inputs.
    UpdatePreview();
    if (PreviewLabel->styleSheet().contains(QStringLiteral("color"))) {
        app::ShowMessage(PreviewLabel->text(), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    const journal::BrigadeDraft d = Draft();
    qint64 saved = 0;
    const bool done = ui::RunSave([&] {
        // A new order is saved without an id and an opened one under its own; the id returned is
        // kept in OrderId.
        saved = journal::SaveBrigade(DataModule6->ADO_DB, d, OrderId ? std::optional<qint64>(OrderId) : std::nullopt);
    });
    // A failed save keeps the window open with everything typed.
    if (!done) return;
    OrderId = saved;
    // The journal's shift list is re-read, keeping its row, only when that list is open.
    if (Form1 && Form1->CurSmena && Form1->CurSmena->isOpen()) ui::RunAction([] { TForm11::RefreshKeepingRow(Form1->CurSmena); });
    if (Form1) Form1->ShowStatus(QStringLiteral("Бригадный наряд №%1 записан").arg(saved));
    accept();
}

void TForm48::DeleteButtonClick() {
    if (OrderId == 0) return;
    // "Нет" is the default answer.
    if (app::ShowMessage(QStringLiteral("Удалить бригадный наряд №%1 и доли всех его работников?").arg(OrderId), QStringLiteral("Удаление"),
                         app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) != app::IDYES)
        return;
    // A failed delete leaves the window open.
    if (!ui::RunAction([&] { journal::DeleteBrigade(DataModule6->ADO_DB, OrderId); })) return;
    if (Form1 && Form1->CurSmena && Form1->CurSmena->isOpen()) ui::RunAction([] { TForm11::RefreshKeepingRow(Form1->CurSmena); });
    if (Form1) Form1->ShowStatus(QStringLiteral("Бригадный наряд №%1 удалён").arg(OrderId));
    accept();
}
