// The change history: who changed which entry, hour record, norm, operation, product or worker, when,
// through which login role, and what changed; for a period, a worker and a table, or for one entry.
#include "windows/monthclose/Unit43.h"
#include "windows/ui/Display.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/monthclose/History.h"
#include "core/monthclose/Statements.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that dialog,
// so a newer instance is not forgotten.
ui::LazyWindow<TForm43> Form43;

namespace {
// Fills the grid from scratch with one row per history row, its seven cells in the order of the
// constructor's headers.
void ShowRows(QTableWidget* grid, const QList<monthclose::HistoryRow>& rows) {
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const monthclose::HistoryRow& r = rows[i];
        // A row whose name is empty but which has a worker id shows the id, so a worker with id 57
        // and no name reads "57"; with neither, the cell is empty.
        const QString worker = r.workerName.isEmpty() && r.workerId ? QString::number(*r.workerId) : r.workerName;
        const QStringList cells{r.changedText, r.dbUser, ui::SessionNamesInRussian(r.appRole), r.tableTitle(), r.operationTitle(),
                                worker, ui::SessionNamesInRussian(r.summary())};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Only the last cell, the changes, carries a tooltip, since word wrap is off and that
            // text can run past the column.
            if (c == cells.size() - 1) item->setToolTip(cells[c]);
            grid->setItem(i, c, item);
        }
    }
}
}  // namespace

TForm43::TForm43(QWidget* parent) : QDialog(parent) {
    Form43 = this;
    setWindowTitle(QStringLiteral("История изменений (43)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    auto* filters = new QHBoxLayout;
    DTPcker1 = new QDateEdit(QDate::currentDate(), this);
    DTPcker2 = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {DTPcker1, DTPcker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumWidth(110);
    }
    CBoxWorker = new QComboBox(this);
    CBoxWorker->setMinimumWidth(220);
    CBoxWorker->setEditable(true);  // a name is found by typing it
    // Typed text never becomes an item; Button1Click instead matches it against the names already
    // in the list.
    CBoxWorker->setInsertPolicy(QComboBox::NoInsert);
    CBoxTable = new QComboBox(this);
    // The first item carries no table name, and Button1Click passes the chosen item's data on as
    // the table filter.
    CBoxTable->addItem(QStringLiteral("Все"), QString());
    for (const QString& t : monthclose::HistoryTables()) CBoxTable->addItem(monthclose::TableTitle(t), t);
    Button1 = new QPushButton(QStringLiteral("Показать"), this);
    filters->addWidget(new QLabel(QStringLiteral("с"), this));
    filters->addWidget(DTPcker1);
    filters->addWidget(new QLabel(QStringLiteral("по"), this));
    filters->addWidget(DTPcker2);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Рабочий"), this));
    filters->addWidget(CBoxWorker);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Таблица"), this));
    filters->addWidget(CBoxTable);
    filters->addSpacing(12);
    filters->addWidget(Button1);
    filters->addStretch();
    root->addLayout(filters);

    Label1 = new QLabel(this);
    root->addWidget(Label1);

    Grid = new QTableWidget(0, 7, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Пользователь"), QStringLiteral("Роль"),
                                     QStringLiteral("Таблица"), QStringLiteral("Действие"), QStringLiteral("Рабочий"),
                                     QStringLiteral("Изменения")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->setWordWrap(false);
    // Widths for the first six columns only; the seventh, the changes, takes the rest through the
    // stretched last section.
    const int widths[] = {150, 90, 130, 100, 85, 180};
    for (int c = 0; c < 6; ++c) Grid->setColumnWidth(c, widths[c]);
    Grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(Grid, 1);

    auto* bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Выход"), this);
    bottom->addStretch();
    bottom->addWidget(Button2);
    root->addLayout(bottom);
    // Neither button becomes the default on focus, so Enter typed into the editable worker box
    // presses neither.
    for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm43::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 600);
}

TForm43::~TForm43() {
    if (Form43 == this) Form43 = nullptr;
}

void TForm43::LoadWorkers() {
    // The worker id shown before the refill, restored below if the new list still has it.
    const QVariant chosen = CBoxWorker->currentData();
    CBoxWorker->clear();
    CBoxWorker->addItem(QStringLiteral("Все"), QVariant());
    // If the read fails partway, the box keeps "Все" and whatever names were added before the
    // failure.
    ui::RunAction([&] {
        db::Dataset q(DataModule6->ADO_DB, monthclose::Sql().historyWorkers);
        q.open();
        for (q.first(); !q.eof(); q.next())
            CBoxWorker->addItem(q.field(QStringLiteral("fio")).asString().trimmed(), q.field(QStringLiteral("id")).asInt64());
    });
    const int at = chosen.isValid() ? CBoxWorker->findData(chosen) : -1;
    // An id no longer in the list, or nothing chosen before, falls back to index 0, "Все".
    CBoxWorker->setCurrentIndex(at >= 0 ? at : 0);
}

void TForm43::OpenFor(const QDate& today) {
    // From the first of today's month to today, e.g. 17.03 gives 01.03 to 17.03.
    DTPcker1->setDate(QDate(today.year(), today.month(), 1));
    DTPcker2->setDate(today);
    LoadWorkers();
    // Overrides the choice LoadWorkers restored, so each opening starts with every worker.
    CBoxWorker->setCurrentIndex(0);
    CBoxTable->setCurrentIndex(0);
    Button1Click();
    ui::ShowModal(this);
}

void TForm43::OpenForEntry(qint64 entryId) {
    LoadWorkers();
    // Cleared before the read, so a failed read leaves an empty grid rather than an earlier list.
    Grid->setRowCount(0);
    Label1->setText(QStringLiteral("История позиции № %1").arg(entryId));
    ui::RunAction([&] {
        const ui::WaitCursor wait;
        ShowRows(Grid, monthclose::EntryHistory(DataModule6->ADO_DB, entryId));
    });
    // An empty grid, whether there were no changes or the read failed, adds a note to the label.
    if (Grid->rowCount() == 0) Label1->setText(Label1->text() + QStringLiteral(": изменений нет"));
    ui::ShowModal(this);
}

void TForm43::Button1Click() {
    monthclose::HistoryFilter f;
    f.from = DTPcker1->date();
    f.to = DTPcker2->date();
    // a worker counts only when a name of the list is chosen, not while a typed text matches none
    int at = CBoxWorker->currentIndex();
    // When the box text differs from the current item's text, the text is looked up as a whole
    // name ignoring case: "иванов и.и." finds "Иванов И.И.", while "иванов" finds nothing (-1).
    if (at < 0 || CBoxWorker->itemText(at) != CBoxWorker->currentText())
        at = CBoxWorker->findText(CBoxWorker->currentText(), Qt::MatchFixedString);
    // Index 0 is "Все" and -1 a text matching no name; both leave the worker filter unset.
    if (at > 0) f.worker = CBoxWorker->itemData(at).toLongLong();
    f.table = CBoxTable->currentData().toString();
    // A reversed period reads nothing: the label explains and the grid is emptied.
    if (f.from > f.to) {
        Label1->setText(QStringLiteral("Начало периода позже его конца: выберите период заново."));
        Grid->setRowCount(0);
        return;
    }
    ui::RunAction([&] {
        const ui::WaitCursor wait;
        // The grid and the count change only after a read that succeeded; a failed read leaves
        // both as they were.
        const QList<monthclose::HistoryRow> rows = monthclose::ReadHistory(DataModule6->ADO_DB, f);
        ShowRows(Grid, rows);
        Label1->setText(QStringLiteral("Изменений за период: %1").arg(rows.size()));
    });
}
