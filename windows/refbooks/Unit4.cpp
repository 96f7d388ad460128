// The price list: operations with their smallest norm price, the way to the operation dialog and the
// norm editor, the price list in a workbook, and the operation pick of the shift entry editor.
#include "windows/refbooks/Unit4.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Revisions.h"
#include "core/refbooks/Statements.h"
#include "windows/ui/Display.h"
#include "windows/refbooks/Unit10.h"
#include "windows/refbooks/Unit22.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The window's global handle: the constructor points it at the new window and the destructor
// clears it only while it still points there. Unit47 reaches the operation pick through it.
ui::LazyWindow<TForm4> Form4;

namespace {
// Reuses the live Form10 when there is one; otherwise it makes a new one parented to the owner's
// parent, not to the price list itself.
TForm10* OperDialog(QWidget* owner) { return Form10 ? Form10 : new TForm10(owner->parentWidget()); }
// Same rule for the norm editor: reuse Form22 if it is live, else make one under the owner's
// parent.
TForm22* NormEditor(QWidget* owner) { return Form22 ? Form22 : new TForm22(owner->parentWidget()); }
}  // namespace

TForm4::TForm4(QWidget* parent) : ui::RefListWindow(parent) {
    Form4 = this;
    setWindowTitle(QStringLiteral("Цены (4)"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The first argument of each column is a field name of the rows the price list statement
    // returns. The last three columns are hidden with false, but id, i_id and oper_vid stay in the
    // dataset. The handlers below read them, and NAIMEN, straight from the dataset.
    DBGrid1->setColumns({
        ui::Column(QStringLiteral("MARKA"), QStringLiteral("Марка"), 180),
        ui::Column(QStringLiteral("s_caption"), QStringLiteral("Ном. гр. "), 160),
        ui::Column(QStringLiteral("VID"), QStringLiteral("Опреция"), 200),
        ui::Column(QStringLiteral("cena"), QStringLiteral("Цена (min)"), 90, right),
        ui::Column(QStringLiteral("nmn"), QStringLiteral("Вид"), 130),
        ui::Column(QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 95, right),
        ui::Column(QStringLiteral("id"), QStringLiteral("id"), 40, right, false),
        ui::Column(QStringLiteral("i_id"), QStringLiteral("i_id"), 40, right, false),
        ui::Column(QStringLiteral("oper_vid"), QStringLiteral("oper_vid"), 40, right, false),
    });
    // A double click goes through DBGrid1DblClick. That handler chooses between the norm editor
    // and the same path as "Изменить"/"Выбрать".
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm4::DBGrid1DblClick);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = NewButton(QStringLiteral("Добавить"));
    Button2 = NewButton(QStringLiteral("Изменить"));
    Button3 = NewButton(QStringLiteral("Удалить"));
    Button5 = NewButton(QStringLiteral("Excel"));
    Button6 = NewButton(QStringLiteral("История"));
    Button6->setToolTip(QStringLiteral("Все нормативы операции с датами, с которых они действуют"));
    LabelDay = new QLabel(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Цены"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Поиск по марке"));
    Button4 = NewButton(QStringLiteral("Выход"));
    Button1->setDefault(true);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addSpacing(16);
    bottom->addWidget(Button5);
    bottom->addWidget(Button6);
    bottom->addSpacing(16);
    bottom->addWidget(CheckBox1);
    bottom->addSpacing(16);
    bottom->addWidget(Edit1, 1);
    bottom->addSpacing(16);
    bottom->addWidget(Button4);
    // The label is inserted at index 0 after the grid was added, so it sits above the grid.
    root->insertWidget(0, LabelDay);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button5, &QPushButton::clicked, this, &TForm4::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm4::Button6Click);
    // In the pick, a reject makes ShowModal return something other than Accepted, so OpenPicker
    // reports that nothing was chosen.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes the window too
    connect(Edit1, &QLineEdit::textChanged, this, &TForm4::Edit1Change);
    // Up and Down move the list; the caret keys do nothing in the box, typing and Backspace work
    InstallSearch(Edit1, true);

    // The grid is bound once here. ReadRows and OpenPicker later change the statement, parameter
    // and filter of this same dataset, not the binding.
    DBGrid1->setDataset(ListRows());
    ui::Resizable(this, 900, 540);
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

// The callers below use the result without a null check, so they rely on DataModule6 being
// present.
db::Dataset* TForm4::ListRows() const { return DataModule6 ? DataModule6->Oper : nullptr; }

// The search box takes the focus only while it is shown.
void TForm4::FormActivate() {
    if (Edit1->isVisible()) Edit1->setFocus();
}

// Zeroes every Picked* member. A cancelled or abandoned pick therefore leaves 0 ids, 0 prices and
// empty text.
void TForm4::ClearPick() {
    PickedProductId = PickedOperId = 0;
    PickedKind = 0;
    PickedPrice = PickedBasePrice = db::Decimal();
    PickedText.clear();
}

// The list and the history window both take their day from here, so they agree on which tiers are
// in force.
QDate TForm4::ListDay() const { return Form1 ? Form1->DateT->date() : QDate::currentDate(); }

// The statement and its :d parameter are set before reopen. Without the reopen, the rows already
// read for the earlier day would stay. The label shows the same day as dd.MM.yyyy.
void TForm4::ReadRows() {
    db::Dataset* q = ListRows();
    const QDate day = ListDay();
    q->setSql(refbooks::Sql().priceListOn);
    q->setParam(QStringLiteral("d"), day);
    LabelDay->setText(QStringLiteral("Цены, действующие на %1").arg(day.toString(QStringLiteral("dd.MM.yyyy"))));
    q->reopen();
}

// Tag is set first because DBGrid1DblClick and Button2Click branch on it. Unlike the pick, this
// path closes the dataset once the modal window returns.
void TForm4::OpenFromMenu() {
    Tag = 0;
    ReadRows();  // the pick may have left it open on older prices
    EnterReferenceMode(Button1, Button2, Button3);
    ui::ShowModal(this);
    ListRows()->close();
}

// Order matters. Set Tag 1, empty the pick, reread prices for today's journal day, enter pick mode
// with the search callback, position the row, show the window, and afterwards lift the filter. The
// dataset is left open, unlike OpenFromMenu.
bool TForm4::OpenPicker(qint64 operId) {
    Tag = 1;
    ClearPick();
    db::Dataset* q = ListRows();
    ReadRows();  // the prices as they are now: the pick hands one on into an entry
    // an empty box shows every operation
    EnterPickMode(Button1, Button2, Button3, Edit1, [this] { Edit1Change(); });
    // An id of 0, or one not in the current rows, starts the list on its first row.
    if (operId == 0 || !q->locate(QStringLiteral("id"), operId)) q->first();
    // An Accepted close still counts as no choice unless Button2Click filled PickedOperId.
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedOperId != 0;
    Button2->setDefault(false);
    // Lifting the filter can move the cursor, so the chosen operation is located again. That keeps
    // Oper on it for the caller.
    q->setFiltered(false);
    if (chosen) q->locate(QStringLiteral("id"), PickedOperId);
    else ClearPick();
    return chosen;
}

// The typed text becomes a filter through PriceSearchFilter, and ApplySearch puts it on the list.
void TForm4::Edit1Change() {
    ApplySearch(refbooks::PriceSearchFilter(Edit1->text()));
}

void TForm4::DBGrid1DblClick() {
    // The norm editor opens only in the menu list with "Цены" ticked. In the pick, or with the box
    // clear, a double click acts as Button2Click.
    if (!CheckBox1->isChecked() || Tag == 1) {
        Button2Click();
        return;
    }
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    TForm22* editor = NormEditor(this);
    // OpenFor runs under RunAction; when it fails the editor is not shown.
    if (!ui::RunAction([&] { editor->OpenFor(q->field(QStringLiteral("id")).asInt64()); })) return;
    ui::ShowModal(editor);
}

// Only opens the dialog for a new operation; nothing here rereads the list.
void TForm4::Button1Click() {
    OperDialog(this)->NewOperation();
}

// One handler, two roles. With Tag 1 it fills the Picked* members and accepts. Otherwise it hands
// the row's id, i_id, trimmed MARKA, oper_vid, trimmed VID and NAIMEN to the operation dialog.
void TForm4::Button2Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    // Reserved operations flagged by IsLockedReserved stop both the edit and the pick here.
    if (refbooks::IsLockedReserved(id)) return;
    const int naimen = q->field(QStringLiteral("NAIMEN")).asInteger();
    if (Tag == 1) {
        // an operation not priced yet would put an entry at 0 roubles into the payroll
        if (db::Decimal::Of(q->field(QStringLiteral("cena"))).sign() <= 0 &&
            app::ShowMessage(QStringLiteral("Цена операции не задана (0 р.). Выбрать её?"), QStringLiteral("Цены"),
                             app::MB_YESNO | app::MB_ICONEXCLAMATION) != app::IDYES)
            return;
        // the operation pick: the price with the journal's day-off and shift factors
        const bool dayOff = Form1 && Form1->DayOff();
        const int smenaNo = Form1 ? Form1->SmenaNo : 1;
        PickedProductId = q->field(QStringLiteral("i_id")).asInt64();
        PickedOperId = id;
        PickedKind = naimen;
        // The unadjusted price is kept next to PickedPrice, so the caller can apply factors of its
        // own.
        PickedBasePrice = db::Decimal::Of(q->field(QStringLiteral("cena")));
        PickedPrice = refbooks::PickPrice(PickedBasePrice, dayOff, smenaNo);
        PickedText = refbooks::OperationText(q->field(QStringLiteral("MARKA")).asString(),
                                             q->field(QStringLiteral("VID")).asString(), naimen);
        // This closes ShowModal with Accepted, and OpenPicker then reads PickedOperId.
        accept();
        return;
    }
    OperDialog(this)->EditOperation(id, q->field(QStringLiteral("i_id")).asInt64(),
                                    q->field(QStringLiteral("MARKA")).asString().trimmed(),
                                    q->field(QStringLiteral("oper_vid")).asInt64(),
                                    q->field(QStringLiteral("VID")).asString().trimmed(), naimen);
}

// The reserved check comes before the question. The delete and the reread each run in their own
// RunAction.
void TForm4::Button3Click() {
    if (!HasRow()) return;
    const qint64 id = ListRows()->field(QStringLiteral("id")).asInt64();
    if (refbooks::IsUndeletableReserved(id) || !ui::AskDelete(QStringLiteral("Удалить операцию?"))) return;
    ui::RunAction([&] { refbooks::DeleteOperation(DataModule6->ADO_DB, id); });
    ui::RunAction([&] { ListRows()->reopen(); });
}

// Builds a modal tier-history dialog for the current operation. Any dialog from an earlier click
// is deleted first (deleting a null pointer does nothing), so one exists at a time.
void TForm4::Button6Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    delete HistoryWindow;
    auto* w = new QDialog(this);
    HistoryWindow = w;
    w->setWindowTitle(QStringLiteral("История нормативов: ") +
                      refbooks::OperationText(q->field(QStringLiteral("MARKA")).asString(), q->field(QStringLiteral("VID")).asString(),
                                              q->field(QStringLiteral("NAIMEN")).asInteger()));
    auto* lay = new QVBoxLayout(w);
    // Columns: first day, norm, price, prize percent, and a marker column headed with the list's
    // day.
    auto* grid = new QTableWidget(0, 5, w);
    grid->setObjectName(QStringLiteral("TierHistory"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Действует"), QStringLiteral("Норматив"), QStringLiteral("Цена"),
                                     QStringLiteral("Премия, %"), QStringLiteral("На %1").arg(ListDay().toString(QStringLiteral("dd.MM.yyyy")))});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    lay->addWidget(grid);
    // every tier, the set in force on the list's day in bold; each line keeps its set's first day
    const auto fill = [this, id, grid] {
        std::vector<refbooks::TierHistoryRow> rows;
        if (!ui::RunAction([&] { rows = refbooks::TierHistory(DataModule6->ADO_DB, id, ListDay()); })) return false;
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const refbooks::TierHistoryRow& t = rows[size_t(r)];
            const QStringList cells{refbooks::TierFromText(t.from), QString::number(t.norma), t.price.general(),
                                    QString::number(t.prize), t.inForce ? QStringLiteral("действует") : QString()};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // The raw first day is kept in column 0's data because the cell shows
                // TierFromText's wording. The cancel handler compares this stored date.
                if (c == 0) item->setData(Qt::UserRole, t.from);
                if (c >= 1 && c <= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Bold goes on every cell of a row in force, so the whole line stands out.
                if (t.inForce) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                grid->setItem(r, c, item);
            }
        }
        grid->resizeColumnsToContents();
        return true;
    };
    // If the first read fails, the dialog gets no buttons and is never shown.
    if (!fill()) return;
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Отменить пересмотр"), w);
    cancel->setObjectName(QStringLiteral("CancelRevision"));
    cancel->setToolTip(QStringLiteral("Удалить нормативы выбранной строки, которые ещё не действуют"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), w);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(close, &QPushButton::clicked, w, &QDialog::accept);
    // a revision not yet in force is taken back whole: every tier of its day
    connect(cancel, &QPushButton::clicked, w, [this, id, grid, fill] {
        const int row = grid->currentRow();
        const QDate from = row >= 0 ? grid->item(row, 0)->data(Qt::UserRole).toDate() : QDate();
        if (!from.isValid() || from <= QDate::currentDate()) {
            app::ShowMessage(QStringLiteral("Выберите строку пересмотра, который ещё не действует (с будущей даты)."),
                             QStringLiteral("Цены"), app::MB_OK | app::MB_ICONERROR);
            return;
        }
        if (app::ShowMessage(QStringLiteral("Отменить пересмотр расценок операции с %1?").arg(from.toString(QStringLiteral("dd.MM.yyyy"))),
                             QStringLiteral("Цены"), app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) != app::IDYES)
            return;
        ui::RunSave([&] { refbooks::CancelRevision(DataModule6->ADO_DB, id, from); });
        fill();
        ui::RunAction([&] { ReopenKeepingRow(); });
    });
    w->resize(560, 320);
    ui::ShowModal(w);
}

// The cursor is restored before TellWhereSaved, so the message shows with the normal arrow. The
// message appears only when the export succeeded.
void TForm4::Button5Click() {
    ui::WaitCursor wait;  // back to the arrow however the export ends
    const bool written = ui::RunAction([&] { refbooks::ExportPriceList(DataModule6->ADO_DB, excel::ModuleExcel()); });
    wait.restore();
    if (written) ui::TellWhereSaved(excel::ModuleExcel());
}
