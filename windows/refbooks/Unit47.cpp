// A price revision: new tiers of some operations from a later day, its what-if, and setting it.
#include "windows/refbooks/Unit47.h"
#include "core/excel/ExcelBridge.h"
#include "db/DbError.h"
#include "windows/app/Unit6.h"
#include "windows/refbooks/Unit4.h"
#include "windows/ui/Action.h"
#include "windows/ui/Display.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"
#include "windows/ui/Remember.h"
#include "windows/ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// Global handle, set by the constructor and cleared by the destructor only while it still points
// at this window.
ui::LazyWindow<TForm47> Form47;

namespace {
// One caption shared by every message box of the revision window.
const QString kCaption = QStringLiteral("Пересмотр расценок");

// Makes a read-only five-column grid with a stretching first column. ByWorker and ByGroup share
// this layout, so Compute fills both with one lambda.
QTableWidget* SumGrid(QWidget* parent, const QString& first) {
    auto* g = new QTableWidget(0, 5, parent);
    g->setHorizontalHeaderLabels({first, QStringLiteral("Записей"), QStringLiteral("Было, р."), QStringLiteral("Станет, р."),
                                  QStringLiteral("Изменение, р.")});
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return g;
}
}  // namespace

TForm47::TForm47(QWidget* parent) : QDialog(parent) {
    Form47 = this;
    setWindowTitle(QStringLiteral("Пересмотр расценок (47)"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    DateFrom = new QDateEdit(this);
    DateFrom->setCalendarPopup(true);
    DateFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    MonthBox = new QComboBox(this);
    // Combo index i stands for month i+1; DateFromChange and ChosenMonth both rely on that
    // mapping.
    MonthBox->addItems(timesheets::MonthNames());
    YearBox = new QSpinBox(this);
    // QSpinBox clamps to this range, so a what-if year outside it cannot be shown.
    YearBox->setRange(2000, 2100);
    top->addWidget(new QLabel(QStringLiteral("Новые расценки действуют с"), this));
    top->addWidget(DateFrom);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Расчёт по записям за"), this));
    top->addWidget(MonthBox);
    top->addWidget(YearBox);
    top->addStretch(1);
    root->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* upper = new QWidget(split);
    auto* upperLay = new QVBoxLayout(upper);
    upperLay->setContentsMargins(0, 0, 0, 0);
    // Column 0 carries the operation id in UserRole and is read-only. Columns 1–3 are free text
    // that TypedRevision parses only when it is asked for.
    Tiers = new QTableWidget(0, 4, upper);
    Tiers->setHorizontalHeaderLabels({QStringLiteral("Операция"), QStringLiteral("Норматив"), QStringLiteral("Цена"),
                                      QStringLiteral("Премия, %")});
    Tiers->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Tiers->verticalHeader()->hide();
    upperLay->addWidget(Tiers, 1);
    auto* tierButtons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Операция..."), upper);
    Button2 = new QPushButton(QStringLiteral("&Норматив"), upper);
    Button3 = new QPushButton(QStringLiteral("&Удалить"), upper);
    tierButtons->addWidget(Button1);
    tierButtons->addWidget(Button2);
    tierButtons->addWidget(Button3);
    tierButtons->addStretch(1);
    upperLay->addLayout(tierButtons);

    auto* tabs = new QTabWidget(split);
    ByWorker = SumGrid(tabs, QStringLiteral("Работник"));
    ByGroup = SumGrid(tabs, QStringLiteral("Номенклатурная группа"));
    tabs->addTab(ByWorker, QStringLiteral("По работникам"));
    tabs->addTab(ByGroup, QStringLiteral("По группам"));
    split->addWidget(upper);
    split->addWidget(tabs);
    root->addWidget(split, 1);
    Total = new QLabel(this);
    Total->setWordWrap(true);
    root->addWidget(Total);

    auto* bottom = new QHBoxLayout;
    Button4 = new QPushButton(QStringLiteral("&Рассчитать"), this);
    Button5 = new QPushButton(QStringLiteral("&Excel"), this);
    Button6 = new QPushButton(QStringLiteral("Н&азначить"), this);
    Button7 = new QPushButton(QStringLiteral("&Выход"), this);
    // With autoDefault off, Enter typed while editing a tier cell does not press a button.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button6, Button7}) b->setAutoDefault(false);
    bottom->addWidget(Button4);
    bottom->addWidget(Button5);
    bottom->addStretch(1);
    bottom->addWidget(Button6);
    bottom->addWidget(Button7);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm47::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm47::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm47::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm47::Compute);
    connect(Button5, &QPushButton::clicked, this, &TForm47::Export);
    connect(Button6, &QPushButton::clicked, this, &TForm47::Apply);
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
    connect(DateFrom, &QDateEdit::dateChanged, this, &TForm47::DateFromChange);
    // what was computed no longer holds once the revision changes
    connect(Tiers, &QTableWidget::cellChanged, this, &TForm47::ClearResult);
    ui::Resizable(this, 820, 620);
}

TForm47::~TForm47() {
    if (Form47 == this) Form47 = nullptr;
}

// Starts from an empty table with the first day of the next month. Any day in December gives 1
// January of the following year through addMonths. DateFromChange is called directly because
// setDate emits dateChanged only when the date actually changes.
void TForm47::Open() {
    Tiers->setRowCount(0);
    const QDate today = QDate::currentDate();
    DateFrom->setDate(QDate(today.year(), today.month(), 1).addMonths(1));
    DateFromChange();
    ClearResult();
    ui::ShowModal(this);
}

// The what-if month follows the revision day through WhatIfMonth, and any earlier result is
// dropped.
void TForm47::DateFromChange() {
    const timesheets::SheetMonth m = refbooks::WhatIfMonth(DateFrom->date());
    MonthBox->setCurrentIndex(m.month - 1);
    YearBox->setValue(m.year);
    ClearResult();
}

// Combo index 0 becomes month 1.
timesheets::SheetMonth TForm47::ChosenMonth() const { return {MonthBox->currentIndex() + 1, YearBox->value()}; }

// Resets Result to its default. Export treats a null Result.from as nothing computed. The grids
// are emptied and "Excel" is disabled until the next Compute.
void TForm47::ClearResult() {
    Result = refbooks::WhatIf();
    ByWorker->setRowCount(0);
    ByGroup->setRowCount(0);
    Total->setText(QStringLiteral("Нажмите «Рассчитать», чтобы увидеть, что изменится."));
    Button5->setEnabled(false);
}

// Appends one line at the end with signals blocked, so cellChanged does not fire for it. The
// operation's id rides on the read-only name cell. The cursor lands on the price cell, ready for
// typing.
void TForm47::AddTierLine(qint64 operId, const QString& text, const refbooks::RevisionTier& t) {
    const QSignalBlocker block(Tiers);
    const int row = Tiers->rowCount();
    Tiers->insertRow(row);
    auto* name = new QTableWidgetItem(text);
    name->setData(Qt::UserRole, operId);
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    Tiers->setItem(row, 0, name);
    const QStringList cells{QString::number(t.norma), t.price.general(), QString::number(t.prize)};
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Tiers->setItem(row, c + 1, item);
    }
    Tiers->setCurrentCell(row, 2);
}

// Refuses an operation whose id already appears in any line. It then adds one line per tier in
// force on the revision day, or a single line with a default tier when none is in force. It
// answers false on a duplicate or a failed read.
bool TForm47::AddOperation(qint64 operId, const QString& text) {
    for (int r = 0; r < Tiers->rowCount(); ++r)
        if (Tiers->item(r, 0)->data(Qt::UserRole).toLongLong() == operId) {
            app::ShowMessage(QStringLiteral("Операция уже есть в пересмотре."), kCaption, app::MB_OK | app::MB_ICONERROR);
            return false;
        }
    std::vector<refbooks::TierHistoryRow> rows;
    if (!ui::RunAction([&] { rows = refbooks::TierHistory(DataModule6->ADO_DB, operId, DateFrom->date()); })) return false;
    bool any = false;
    for (const refbooks::TierHistoryRow& h : rows)
        if (h.inForce) {
            AddTierLine(operId, text, {h.norma, h.price, h.prize});
            any = true;
        }
    if (!any) AddTierLine(operId, text, {});
    ClearResult();
    return true;
}

// Borrows the price list's operation pick. The id and text are read only after the pick answered
// true.
void TForm47::Button1Click() {
    if (!Form4 || !Form4->OpenPicker(0)) return;
    AddOperation(Form4->PickedOperId, Form4->PickedText);
}

// Copies the id and text of the current line's operation into a new line with a default tier. The
// new line goes at the end, not after the current one.
void TForm47::Button2Click() {
    const int row = Tiers->currentRow();
    if (row < 0) return;
    const QTableWidgetItem* name = Tiers->item(row, 0);
    AddTierLine(name->data(Qt::UserRole).toLongLong(), name->text(), {});
    ClearResult();
}

// Removes only the current line; other tiers of the same operation stay.
void TForm47::Button3Click() {
    const int row = Tiers->currentRow();
    if (row < 0) return;
    Tiers->removeRow(row);
    ClearResult();
}

// Groups the lines by operation id into r.tiers, in table order. A ParseTier refusal is thrown
// again with the 1-based line number and the operation text, so the third line's error begins
// "Строка 3". An empty table is refused too.
refbooks::Revision TForm47::TypedRevision() const {
    refbooks::Revision r;
    r.from = DateFrom->date();
    for (int row = 0; row < Tiers->rowCount(); ++row) {
        const auto cell = [&](int c) { return Tiers->item(row, c) ? Tiers->item(row, c)->text() : QString(); };
        try {
            r.tiers[Tiers->item(row, 0)->data(Qt::UserRole).toLongLong()].push_back(refbooks::ParseTier(cell(1), cell(2), cell(3)));
        } catch (const db::Refused& bad) {
            throw db::Refused(QStringLiteral("Строка %1 (%2): %3.").arg(row + 1).arg(cell(0), bad.text()));
        }
    }
    if (r.tiers.empty()) throw db::Refused(QStringLiteral("Добавьте операции кнопкой «Операция...»."));
    return r;
}

// The failure callback restores the cursor when RunAction fails. The old grids are cleared only
// after a successful computation, so a failed run leaves the previous result on screen.
bool TForm47::Compute() {
    ui::WaitCursor wait;
    refbooks::WhatIf w;
    if (!ui::RunAction([&] { w = refbooks::ComputeWhatIf(DataModule6->ADO_DB, TypedRevision(), ChosenMonth()); },
                       [&] { wait.restore(); }))
        return false;
    ClearResult();
    Result = std::move(w);
    const auto fill = [](QTableWidget* g, const std::vector<refbooks::WhatIfSum>& sums) {
        g->setRowCount(int(sums.size()));
        for (int r = 0; r < int(sums.size()); ++r) {
            const refbooks::WhatIfSum& s = sums[size_t(r)];
            const QStringList cells{s.name, QString::number(s.entries), ui::MoneyText(s.before), ui::MoneyText(s.after),
                                    ui::MoneyText(s.change())};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                g->setItem(r, c, item);
            }
        }
        g->resizeColumnsToContents();
        // resizeColumnsToContents sizes every column, so the first column is set back to
        // stretching afterwards.
        g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    };
    fill(ByWorker, Result.byWorker);
    fill(ByGroup, Result.byGroup);
    Total->setText(QStringLiteral("Записей за %1: %2. Было %3 р., станет %4 р., изменение %5 р.")
                       .arg(Result.month.title().toLower())
                       .arg(Result.total.entries)
                       .arg(ui::MoneyText(Result.total.before), ui::MoneyText(Result.total.after), ui::MoneyText(Result.total.change())));
    Button5->setEnabled(true);
    return true;
}

bool TForm47::Export() {
    // When nothing is computed yet, the what-if is computed first, and a failed computation writes
    // nothing.
    if (Result.from.isNull() && !Compute()) return false;
    ui::WaitCursor wait;
    const bool written = ui::RunAction([&] { refbooks::WriteWhatIfWorkbook(Result, excel::ModuleExcel()); }, [&] { wait.restore(); });
    wait.restore();
    if (written) ui::TellWhereSaved(excel::ModuleExcel());
    return written;
}

// Parsing and CheckRevision run in one RunAction, so a bad cell or a failed check stops before the
// question. The question defaults to No. The table is left as typed after the revision is set.
bool TForm47::Apply() {
    refbooks::Revision r;
    if (!ui::RunAction([&] {
            r = TypedRevision();
            refbooks::CheckRevision(DataModule6->ADO_DB, r);
        }))
        return false;
    if (app::ShowMessage(QStringLiteral("Назначить новые расценки %1 операций с %2? Записи с этого дня будут оцениваться по ним.")
                             .arg(r.tiers.size())
                             .arg(r.from.toString(QStringLiteral("dd.MM.yyyy"))),
                         kCaption, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) != app::IDYES)
        return false;
    int written = 0;
    if (!ui::RunSave([&] { written = refbooks::SetRevision(DataModule6->ADO_DB, r); })) return false;
    app::ShowMessage(QStringLiteral("Пересмотр назначен: нормативов записано %1, действуют с %2.")
                         .arg(written)
                         .arg(r.from.toString(QStringLiteral("dd.MM.yyyy"))),
                     kCaption, app::MB_OK | app::MB_ICONINFORMATION);
    return true;
}
