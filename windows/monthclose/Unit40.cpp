// "Из чего сложилось": the entries and hour records behind a time-sheet figure or one entry, with
// their prices, norm tiers and factors, the total as the sheet computes it, and the workbook.
#include "windows/monthclose/Unit40.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows in one modal dialog the lines behind a time-sheet figure (OpenFor) or behind a single
// entry (OpenForEntry). Each opener reads an Explanation into m_shown and sets m_entryMode, then
// calls Fill, which builds the grid, notes and total from m_shown alone. ShowNotes runs again as
// the grid's cursor moves and, for a figure, adds the steps of the entry under the cursor.
// HookExplain wires a sheet grid to ExplainWindow, which keeps at most one window through the
// Form40 pointer that the constructor sets and the destructor clears.
TForm40* Form40 = nullptr;

TForm40::TForm40(QWidget* parent) : QDialog(parent) {
    Form40 = this;
    setWindowTitle(QStringLiteral("Из чего сложилось (40)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    QFont big = Label1->font();
    big.setBold(true);
    Label1->setFont(big);
    root->addWidget(Label1);

    const QStringList headers = monthclose::LineHeaders();
    Grid = new QTableWidget(0, headers.size(), this);
    Grid->setHorizontalHeaderLabels(headers);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(Grid, 1);

    Notes = new QLabel(this);
    Notes->setWordWrap(true);
    Notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(Notes);

    auto* bottom = new QHBoxLayout;
    Total = new QLabel(this);
    QFont bold = Total->font();
    bold.setBold(true);
    Total->setFont(bold);
    Total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Button1 = new QPushButton(QStringLiteral("Excel"), this);
    Button2 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setAutoDefault(false);
    Button2->setDefault(true);
    bottom->addWidget(Total);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    root->addLayout(bottom);

    // currentCellChanged passes the new row first; the lambda takes only that, so the notes follow
    // the cursor.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) { ShowNotes(row); });
    connect(Button1, &QPushButton::clicked, this, &TForm40::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    resize(1180, 520);
}

TForm40::~TForm40() {
    // Cleared only when it still points at this window, so a window registered later is not
    // forgotten.
    if (Form40 == this) Form40 = nullptr;
}

TForm40* ExplainWindow(QWidget* parent) {
    // The result of new is not kept because the constructor has already stored the window in
    // Form40, and the parent owns it.
    if (!Form40) new TForm40(parent);
    return Form40;
}

void TForm40::Fill() {
    Label1->setText(m_shown.heading);
    // Dropping to zero rows first deletes the previous explanation's items before the new count is
    // set.
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_shown.lines.size()));
    const QList<int> right{5, 6, 7, 8, 9, 12};  // the numbers
    int row = 0;
    for (const monthclose::Line& l : m_shown.lines) {
        const QStringList cells = monthclose::LineCells(l);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (right.contains(c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only Entry lines with priceFromNorm false are coloured, and only in columns 8 and 9;
            // hour records keep the default colour.
            if (l.kind == monthclose::Line::Kind::Entry && !l.priceFromNorm && (c == 8 || c == 9))
                item->setForeground(QColor(192, 0, 0));  // a price that no tier gives
            Grid->setItem(row, c, item);
        }
        ++row;
    }
    Grid->resizeColumnsToContents();
    // ShowNotes accepts -1, meaning no current row, and then shows only the parts and the remarks.
    ShowNotes(Grid->currentRow());
    Total->setText(monthclose::TotalText(m_shown));
    // With no lines, as for a deleted entry, there is nothing to write, so Excel is disabled.
    Button1->setEnabled(!m_shown.lines.empty());
}

void TForm40::ShowNotes(int row) {
    QStringList notes;
    // Each part gives one line of name, money and hours, ahead of the sheet's remarks.
    for (const monthclose::Part& p : m_shown.parts)
        notes << QStringLiteral("%1: %2 р., %3 ч.").arg(p.name, monthclose::DecimalText(p.money)).arg(p.hours);
    notes << m_shown.notes;
    // a figure's entry under the cursor: how its price came from its norm tier
    if (!m_entryMode && row >= 0 && row < int(m_shown.lines.size()) &&
        m_shown.lines[row].kind == monthclose::Line::Kind::Entry)
        notes << QStringLiteral("Запись от %1:").arg(m_shown.lines[row].date.toString(QStringLiteral("dd.MM.yyyy")))
              << monthclose::EntrySteps(m_shown.lines[row]);
    Notes->setText(notes.join(QLatin1Char('\n')));
    Notes->setVisible(!notes.isEmpty());
}

void TForm40::OpenFor(const monthclose::Request& request) {
    try {
        ui::WaitCursor wait;
        // The WaitCursor lives only inside the try block, so it is gone before the error message
        // shows; on an error m_shown keeps its previous contents and the window does not open.
        m_shown = monthclose::Explain(DataModule6->ADO_DB, request);
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    m_entryMode = false;
    Fill();
    ui::ShowModal(this);
}

void TForm40::OpenForEntry(qint64 entryId) {
    monthclose::EntryExplanation x;
    try {
        ui::WaitCursor wait;
        x = monthclose::ExplainEntry(DataModule6->ADO_DB, entryId);
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    // Reset first so that nothing of an earlier figure, such as its parts, carries over into the
    // entry's view.
    m_shown = monthclose::Explanation();
    if (x.found) {
        m_shown.request.month = timesheets::SheetMonth::Of(x.line.date);
        m_shown.heading = QStringLiteral("Запись №%1: %2, %3, %4")
                              .arg(entryId)
                              .arg(x.worker, x.line.date.toString(QStringLiteral("dd.MM.yyyy")), monthclose::ShiftName(x.line.shift));
        // The total is the amount rounded to two places (123.456 shows as 123.46), while the line
        // keeps its full amount.
        m_shown.money = x.line.amount.rounded(2);
        m_shown.hours = x.line.hours;
        m_shown.notes = x.steps;
        m_shown.lines.push_back(x.line);
    } else {
        // A missing entry still opens the window, with this heading and no lines.
        m_shown.heading = QStringLiteral("Запись №%1 удалена.").arg(entryId);
    }
    m_entryMode = true;  // the steps are the notes already
    Fill();
    ui::ShowModal(this);
}

void TForm40::Button1Click() {
    try {
        monthclose::WriteWorkbook(m_shown, m_excel);
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
    }
}

QAction* HookExplain(QAbstractItemView* grid, std::function<std::optional<monthclose::Request>(const QModelIndex&)> requestAt,
                     bool doubleClick) {
    const auto open = [grid, requestAt](const QModelIndex& index) {
        if (!index.isValid()) return;
        const std::optional<monthclose::Request> r = requestAt(index);
        // The grid's top-level window becomes the parent only when no window exists yet; later
        // calls reuse the existing window whatever its parent.
        if (r) ExplainWindow(grid->window())->OpenFor(*r);
    };
    auto* action = new QAction(QStringLiteral("Из чего сложилось…"), grid);
    // The menu item acts on the grid's current index, not on the position that was right-clicked.
    QObject::connect(action, &QAction::triggered, grid, [grid, open] { open(grid->currentIndex()); });
    grid->addAction(action);
    // ActionsContextMenu makes the grid's actions, this one included, its right-click menu.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (doubleClick) QObject::connect(grid, &QAbstractItemView::doubleClicked, grid, open);
    return action;
}
