// The month check before the payroll, each line opening what it is about; closing and opening the month.
#include "windows/monthclose/Unit41.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit25.h"
#include "core/monthclose/FindingList.h"
#include "core/monthclose/MonthLock.h"
#include "db/ReservedCodes.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"
#include "windows/ui/Cancellable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Runs the month check before the payroll and lists its findings, filtered by kind and worker. A
// double click on a finding leads to what it is about: a disagreeing sheet cell offers a rebuild,
// an hour record opens in Form25, and an entry opens in the journal through Form1. Findings holds
// the last check's results and Shown holds the indexes of those passing the filters. ShowFindings
// rebuilds the kind list and calls ShowList; ShowState re-reads whether the month is closed and
// sets the buttons. Check refreshes both and runs again after each action that can change the
// month; closing and reopening are offered only after SetCanClose(true).
ui::LazyWindow<TForm41> Form41;

using monthclose::Finding;
using monthclose::FindingKind;

namespace {
const QString kCaption = QStringLiteral("Проверка месяца");

// An entry whose operation is one of db::kPayOperations is not opened for editing here; OpenEntry
// sends the user to the journal instead.
bool IsPayEntry(qint64 operId) { return db::IsOneOf(operId, db::kPayOperations); }
}  // namespace

TForm41::TForm41(QWidget* parent) : ui::SheetWindow(parent) {
    Form41 = this;
    setWindowTitle(QStringLiteral("Проверка месяца (41)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Проверить"), this);
    LabelState = new QLabel(this);
    top->addWidget(ComboBox1);
    top->addWidget(cb_year);
    top->addWidget(Button1);
    top->addSpacing(12);
    top->addWidget(LabelState, 1);
    root->addLayout(top);

    auto* filters = new QHBoxLayout;
    KindFilter = new QComboBox(this);
    KindFilter->setMinimumWidth(260);
    WorkerFilter = new QLineEdit(this);
    WorkerFilter->setPlaceholderText(QStringLiteral("часть фамилии"));
    WorkerFilter->setClearButtonEnabled(true);
    ButtonExcel = new QPushButton(QStringLiteral("Excel"), this);
    ButtonExcel->setToolTip(QStringLiteral("Показанные замечания в книгу Excel"));
    auto* kindLabel = new QLabel(QStringLiteral("Вид:"), this);
    kindLabel->setBuddy(KindFilter);
    auto* workerLabel = new QLabel(QStringLiteral("Работник:"), this);
    workerLabel->setBuddy(WorkerFilter);
    filters->addWidget(kindLabel);
    filters->addWidget(KindFilter);
    filters->addSpacing(12);
    filters->addWidget(workerLabel);
    filters->addWidget(WorkerFilter, 1);
    filters->addSpacing(12);
    filters->addWidget(ButtonExcel);
    root->addLayout(filters);
    LabelKinds = new QLabel(this);
    LabelKinds->setWordWrap(true);
    root->addWidget(LabelKinds);

    ListFindings = new QTableWidget(0, 2, this);
    ListFindings->setHorizontalHeaderLabels({QStringLiteral("Вид"), QStringLiteral("Замечание")});
    ListFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListFindings->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListFindings->setSelectionMode(QAbstractItemView::SingleSelection);
    ListFindings->verticalHeader()->setVisible(false);
    ListFindings->verticalHeader()->setDefaultSectionSize(22);
    ListFindings->setColumnWidth(0, 190);
    ListFindings->horizontalHeader()->setStretchLastSection(true);
    QFont bold = ListFindings->horizontalHeader()->font();
    bold.setBold(true);
    ListFindings->horizontalHeader()->setFont(bold);
    root->addWidget(ListFindings, 1);

    auto* bottom = new QHBoxLayout;
    LabelCount = new QLabel(this);
    Button2 = new QPushButton(QStringLiteral("Перестроить"), this);
    Button3 = new QPushButton(QStringLiteral("Закрыть месяц"), this);
    Button4 = new QPushButton(QStringLiteral("Открыть месяц"), this);
    Button5 = new QPushButton(QStringLiteral("Выход"), this);
    // No button is auto-default, so pressing Enter, for example in the worker filter, does not
    // click whichever button last had focus.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, ButtonExcel}) b->setAutoDefault(false);
    Button2->setToolTip(QStringLiteral("Перестроить табель месяца по позициям и записям часов"));
    bottom->addWidget(LabelCount, 1);
    bottom->addWidget(Button2);
    bottom->addSpacing(12);
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    bottom->addSpacing(12);
    bottom->addWidget(Button5);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm41::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm41::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm41::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm41::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListFindings, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ListFindingsDblClick(row); });
    // Changing a filter only re-filters the findings already read; the check itself does not run
    // again.
    connect(KindFilter, &QComboBox::currentIndexChanged, this, [this] { ShowList(); });
    connect(WorkerFilter, &QLineEdit::textChanged, this, [this] { ShowList(); });
    connect(ButtonExcel, &QPushButton::clicked, this, &TForm41::ButtonExcelClick);
    resize(1000, 600);
    // With Findings still empty this shows "Все виды (0)" and "Замечаний нет", and it disables
    // Excel and the rebuild.
    ShowFindings();
}

TForm41::~TForm41() {
    if (Form41 == this) Form41 = nullptr;
}

void TForm41::OpenFor(const timesheets::SheetMonth& m) { ShowMonth(DataModule6->ADO_DB, m); }

void TForm41::SetCanClose(bool on) {
    m_canClose = on;
    ShowState();
}

void TForm41::ComboBox1Change() {
    // the list always belongs to the month in the boxes
    Findings.clear();
    ShowFindings();
    ShowState();
    Check();
}

void TForm41::ShowState() {
    // The month counts as open until a closed-month record with the same month and year is found;
    // if reading throws, the label shows the error and the month is treated as open.
    m_closed = false;
    QString state = QStringLiteral("Месяц открыт");
    if (DataModule6 && Month().isValid()) {
        try {
            for (const monthclose::ClosedMonth& c : monthclose::ClosedMonths(DataModule6->ADO_DB)) {
                if (c.month.month != Month().month || c.month.year != Month().year) continue;
                m_closed = true;
                state = QStringLiteral("Месяц закрыт %1, %2")
                            .arg(c.closedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")), c.closedBy);
            }
        } catch (const std::exception& e) {
            state = QStringLiteral("Состояние месяца не прочитано: ") + ui::ErrorText(e);
        }
    }
    LabelState->setText(state);
    LabelState->setStyleSheet(m_closed ? QStringLiteral("QLabel { color: rgb(160,0,0); font-weight: bold; }") : QString());
    // a closed month's sheet is not rebuilt: the database refuses it until the month is opened
    bool cells = false;
    // The rebuild is offered only when at least one finding points at a sheet cell.
    for (const Finding& f : Findings) cells = cells || f.cell.has_value();
    Button2->setEnabled(cells && !m_closed);
    Button3->setVisible(m_canClose);
    Button4->setVisible(m_canClose);
    // Close is enabled only for an open month and reopen only for a closed one, and both need
    // m_canClose.
    Button3->setEnabled(m_canClose && !m_closed);
    Button4->setEnabled(m_canClose && m_closed);
}

void TForm41::ShowFindings() {
    // the kinds with their counts; the kind chosen stays chosen while the check still finds it
    const QVariant chosen = KindFilter->currentData();
    // Signals are blocked while the combo is refilled, so clearing and adding items do not call
    // ShowList on every change; ShowList runs once at the end.
    const QSignalBlocker quiet(KindFilter);
    KindFilter->clear();
    KindFilter->addItem(QStringLiteral("Все виды (%1)").arg(Findings.size()));
    QStringList kinds;
    for (const monthclose::KindCount& k : monthclose::CountByKind(Findings)) {
        KindFilter->addItem(QStringLiteral("%1 (%2)").arg(monthclose::KindName(k.kind)).arg(k.count), int(k.kind));
        kinds << QStringLiteral("%1: %2").arg(monthclose::KindName(k.kind)).arg(k.count);
    }
    // The first item, "Все виды", carries no data. When the chosen kind is no longer among the
    // counts, findData gives -1 and qMax falls back to index 0, the all-kinds item.
    KindFilter->setCurrentIndex(qMax(0, KindFilter->findData(chosen)));
    LabelKinds->setText(kinds.join(QStringLiteral(" · ")));
    LabelKinds->setVisible(!kinds.isEmpty());
    bool cells = false;
    for (const Finding& f : Findings) cells = cells || f.cell.has_value();
    Button2->setEnabled(cells && !m_closed);
    ShowList();
}

void TForm41::ShowList() {
    monthclose::FindingFilter filter;
    // The first item has no data, so every kind passes; any other item holds its kind as an int.
    if (KindFilter->currentData().isValid()) filter.kind = FindingKind(KindFilter->currentData().toInt());
    filter.worker = WorkerFilter->text();
    // Shown holds indexes into Findings rather than copies, so both the rows and the export look
    // findings up through it.
    Shown = monthclose::FilterFindings(Findings, filter);
    ListFindings->setUpdatesEnabled(false);
    ListFindings->setRowCount(0);
    ListFindings->setRowCount(int(Shown.size()));
    for (int r = 0; r < Shown.size(); ++r) {
        const Finding& f = Findings[Shown[r]];
        ListFindings->setItem(r, 0, new QTableWidgetItem(monthclose::KindName(f.kind)));
        ListFindings->setItem(r, 1, new QTableWidgetItem(f.text));
    }
    ListFindings->setUpdatesEnabled(true);
    // Three texts: none found, all shown, or a part, such as "Показано 12 из 40" when the filters
    // keep 12 of 40.
    if (Findings.isEmpty()) LabelCount->setText(QStringLiteral("Замечаний нет"));
    else if (Shown.size() == Findings.size()) LabelCount->setText(QStringLiteral("Замечаний: %1").arg(Findings.size()));
    else LabelCount->setText(QStringLiteral("Показано %1 из %2").arg(Shown.size()).arg(Findings.size()));
    ButtonExcel->setEnabled(!Shown.isEmpty());
}

void TForm41::ButtonExcelClick() {
    // Only the rows the filters show are exported, and the workbook's location is reported only
    // when the export completed.
    const bool written = ui::RunAction([&] { monthclose::ExportFindings(Findings, Shown, Month(), m_excel); });
    if (written) ui::TellWhereSaved(m_excel);
}

bool TForm41::Check() {
    const timesheets::SheetMonth m = Month();
    // An invalid month leaves the list as it was and returns false.
    if (!m.isValid()) return false;
    QList<Finding> found;
    // found is set only when CheckMonth returns, so a cancelled or failed check leaves it empty.
    const bool checked = ui::RunCancellable(this, QStringLiteral("Проверка месяца %1…").arg(m.title()), DataModule6->ADO_DB,
                                            [&](db::Connection& conn) { found = monthclose::CheckMonth(conn, m); });
    // Findings is replaced even on failure, so the list never shows results from an earlier check.
    Findings = found;
    if (!checked) {
        ShowFindings();
        // Overrides the count that ShowList just wrote, so an empty list is not read as "Замечаний
        // нет".
        LabelCount->setText(QStringLiteral("Проверка не выполнена"));
        return false;
    }
    ShowFindings();
    // The state is re-read only after a successful check, which also re-applies the closed state
    // to the rebuild button.
    ShowState();
    return true;
}

void TForm41::Button1Click() { Check(); }

void TForm41::Button2Click() {
    const timesheets::SheetMonth m = Month();
    {
        // The wait cursor is scoped to this block so it is gone before Check shows its own
        // progress; RunAction is given the cursor's restore so the normal cursor can come back
        // inside it.
        ui::WaitCursor wait;
        // the month's sheet stays as it was
        const bool completed = ui::RunAction([&] {
            monthclose::RebuildDisagreeing(DataModule6->ADO_DB, m, Findings);
        }, [&] { wait.restore(); });
        if (!completed) return;
    }
    // Reached only after a completed rebuild; the check runs again so the list shows what still
    // disagrees.
    Check();
}

void TForm41::Button3Click() {
    if (!m_canClose) return;
    const timesheets::SheetMonth m = Month();
    // The question is asked about a fresh check, and a cancelled or failed check closes nothing.
    if (!Check()) return;
    const QString question =
        Findings.isEmpty()
            ? QStringLiteral("Замечаний нет. Закрыть месяц %1?\nПозиции, записи часов и табель месяца нельзя будет изменить.").arg(m.title())
            : QStringLiteral("Проверка нашла замечаний: %1 (список в окне).\nВсё равно закрыть месяц %2?")
                  .arg(Findings.size())
                  .arg(m.title());
    const int icon = Findings.isEmpty() ? app::MB_ICONQUESTION : app::MB_ICONEXCLAMATION;
    if (app::ShowMessage(question, kCaption, app::MB_YESNO | icon) != app::IDYES) return;
    // the close checks the month again in its own transaction: findings other than those listed keep
    // the month open, and the list shows what was found
    bool changed = false;
    ui::RunAction([&] {
        try {
            monthclose::CloseMonth(DataModule6->ADO_DB, m, &Findings);
        } catch (const monthclose::FindingsChanged& e) {
            // The findings the close met replace the list, and rethrowing lets RunAction report
            // why the month stayed open.
            Findings = e.found();
            changed = true;
            throw;
        }
    });
    if (changed) ShowFindings();
    // ShowState runs whatever the outcome, so the label and buttons follow the month's stored
    // state.
    ShowState();
}

void TForm41::Button4Click() {
    if (!m_canClose) return;
    const timesheets::SheetMonth m = Month();
    if (app::ShowMessage(QStringLiteral("Открыть месяц %1 для изменений?").arg(m.title()), kCaption,
                         app::MB_YESNO | app::MB_ICONQUESTION) != app::IDYES)
        return;
    ui::RunAction([&] { monthclose::ReopenMonth(DataModule6->ADO_DB, m); });
    // The state is re-read even when reopening failed.
    ShowState();
}

void TForm41::ListFindingsDblClick(int row) {
    // Guards against a row or an index beyond the current lists.
    if (row < 0 || row >= Shown.size() || Shown[row] >= Findings.size()) return;
    // Copied rather than referenced, because the Check calls below replace Findings and a
    // reference would then dangle.
    const Finding f = Findings[Shown[row]];
    // A finding with a sheet cell takes this branch even when it also names an hour record or an
    // entry.
    if (f.cell) {
        if (m_closed) {
            app::ShowMessage(QStringLiteral("Месяц закрыт: табель месяца не перестраивается, пока месяц не открыт."), kCaption,
                             app::MB_OK | app::MB_ICONINFORMATION);
            return;
        }
        if (app::ShowMessage(QStringLiteral("Табель месяца расходится с позициями и записями часов.\nПерестроить табель месяца?"),
                             kCaption, app::MB_YESNO | app::MB_ICONQUESTION) == app::IDYES)
            Button2Click();
        return;
    }
    // Hour records open in Form25 with the finding's date and record id, and the check afterwards
    // shows whether the finding is gone.
    if (f.hourId != 0) {
        if (!Form1) return;
        Form25->OpenFor(f.date, f.hourId);
        Check();
        return;
    }
    if (f.entryId != 0) OpenEntry(f);
}

void TForm41::OpenEntry(const Finding& f) {
    if (!Form1) return;
    // Shift 4 reads "переработка" and the others read "смена N", so smena 2 gives "смена 2".
    const QString where = QStringLiteral("%1, %2").arg(f.date.toString(QStringLiteral("dd.MM.yyyy")),
                                                       f.smena == 4 ? QStringLiteral("переработка") : QStringLiteral("смена %1").arg(f.smena));
    if (IsPayEntry(f.operId)) {
        app::ShowMessage(QStringLiteral("Позиция оплаты (бригада, покраска, навеска) изменяется в журнале: %1.").arg(where), kCaption,
                         app::MB_OK | app::MB_ICONINFORMATION);
        return;
    }
    // Only shifts 1 to 4 exist in the journal; any other number is reported instead of shown.
    if (f.smena < 1 || f.smena > 4) {
        app::ShowMessage(QStringLiteral("Позиция №%1 записана в смену %2, которой нет в журнале.").arg(f.entryId).arg(f.smena), kCaption,
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // the journal goes to the entry's date and shift view, as if the user had chosen them, and its
    // "Изменить" opens the entry
    if (!Form1->ShowDay(f.date, f.smena)) return;  // the day could not be read; the journal said why
    // False means the journal does not show the entry; the message names the entry with its day
    // and shift.
    if (!Form1->EditEntry(f.entryId)) {
        app::ShowMessage(QStringLiteral("Позиция №%1 не показана в журнале (%2): она скрыта или удалена.").arg(f.entryId).arg(where), kCaption,
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // Checked again after the edit, so a finding that the edit resolved leaves the list.
    Check();
}
