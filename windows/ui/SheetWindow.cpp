#include "windows/ui/SheetWindow.h"
#include "windows/ui/Action.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/Remember.h"
#include "windows/ui/WaitCursor.h"
#include "core/excel/ExcelBridge.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kPaleGreen(192, 220, 192);
}  // namespace

SheetWindow::SheetWindow(QWidget* parent) : QDialog(parent) {
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(timesheets::MonthNames());
    cb_year = new QComboBox(this);
    cb_year->setMinimumContentsLength(6);
    // only a choice by the user runs the month change; SetMonth selects quietly
    // the month chosen is the one the sheets open on next time
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); KeepMonth(Month()); });
    connect(cb_year, &QComboBox::activated, this, [this] { ComboBox1Change(); KeepMonth(Month()); });
}

timesheets::SheetMonth SheetWindow::Month() const {
    return {ComboBox1->currentIndex() + 1, cb_year->currentData().toInt()};
}

void SheetWindow::SetMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    cb_year->clear();
    // the years with rows and the current one; the month's own year too when it is neither
    QList<int> years = timesheets::SheetYears(conn, QDate::currentDate().year());
    if (!years.contains(m.year)) {
        years << m.year;
        std::sort(years.begin(), years.end());
    }
    for (const int y : years) cb_year->addItem(QString::number(y), y);
    cb_year->setCurrentIndex(cb_year->findData(m.year));
    ComboBox1->setCurrentIndex(m.month - 1);
}

bool SheetWindow::ShowMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    if (!ui::RunAction([&] { SetMonth(conn, m); })) return false;
    ComboBox1Change();
    KeepMonth(m);
    ShowModal(this);
    return true;
}

void SheetWindow::EndExportProgress(QPushButton* button) {
    button->setText(QStringLiteral("Excel"));
    if (m_exportProgress) {
        m_exportProgress->hide();  // at once: the window, not the box, is the one the result is told in
        m_exportProgress->deleteLater();
    }
    m_exportProgress = nullptr;
}

void SheetWindow::ShowExportProgress(QPushButton* button, int done, int total) {
    const auto finish = [this, button] { EndExportProgress(button); };
    if (!m_exportProgress || done == 0) {
        if (m_exportProgress) m_exportProgress->deleteLater();
        m_exportProgress = new QProgressDialog(QStringLiteral("Выгрузка в Excel…"), QStringLiteral("Отмена"), 0, total, this);
        m_exportProgress->setWindowTitle(windowTitle());
        m_exportProgress->setWindowModality(Qt::WindowModal);
        m_exportProgress->setMinimumDuration(500);
        m_exportProgress->setAutoClose(false);
        m_exportProgress->setAutoReset(false);
    }
    if (m_exportProgress->wasCanceled()) {
        finish();
        throw db::Refused(QStringLiteral("Выгрузка отменена: книга не записана."), QString(), QStringLiteral("Excel"));
    }
    if (done >= total) {
        finish();
        return;
    }
    button->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
    m_exportProgress->setMaximum(total);
    m_exportProgress->setValue(done);  // a window-modal box lets "Отмена" through
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

GroupSheetWindow::GroupSheetWindow(QWidget* parent, const QString& title) : SheetWindow(parent) {
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    DBGridEh1 = new GroupedGrid(this);
    root->addWidget(DBGridEh1, 1);

    auto* bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Excel"), this);
    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button1 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button2, Button5, Button1}) b->setAutoDefault(false);
    Button2->setMinimumWidth(120);  // room for the progress "Excel (120 из 340)"
    bottom->addWidget(ComboBox1);
    bottom->addWidget(cb_year);
    bottom->addWidget(Button5);
    bottom->addStretch();
    bottom->addWidget(Button2);
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &GroupSheetWindow::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &GroupSheetWindow::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
}

void GroupSheetWindow::OpenMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    Button2->setText(QStringLiteral("Excel"));
    m_shown.reset();
    if (!ShowMonth(conn, m)) return;
    Rows()->close();
}

void GroupSheetWindow::ComboBox1Change() {
    const timesheets::SheetMonth m = Month();
    const std::optional<timesheets::SheetMonth> before = m_shown;
    db::Dataset* rows = Rows();
    const QString sqlBefore = rows->sql();
    const db::Params paramsBefore = rows->params();
    m_shown = m;  // the day colours follow the month whose rows are drawn
    const bool read = RunAction([&] {
        BindMonth(*rows, m);  // asks whether the month is closed
        rows->reopen();
    }, [&] {
        // the rows of the month shown so far stay, and so do its boxes, colours, statement and parameters
        m_shown = before;
        rows->setSqlKeepingRows(sqlBefore);
        rows->params() = paramsBefore;
        SelectShown();
    });
    if (read) MonthRead(m);
}

void GroupSheetWindow::SelectShown() {
    if (!m_shown) return;
    ComboBox1->setCurrentIndex(m_shown->month - 1);
    cb_year->setCurrentIndex(cb_year->findData(m_shown->year));
}

void GroupSheetWindow::Button5Click() {
    if (!m_shown) {  // nothing could be read yet: try the chosen month
        ComboBox1Change();
        return;
    }
    db::Dataset* rows = Rows();
    const int recNo = rows->recNo();
    if (!RunAction([&] { rows->reopen(); })) return;
    if (recNo >= 1 && !rows->isEmpty()) rows->setRecNo(recNo);
}

void GroupSheetWindow::Button2Click() {
    if (!m_shown && !Month().isValid()) return;  // no year to read
    WaitCursor wait;
    excel::ExcelRef xl;
    const auto progress = [this](int done, int total) { ShowExportProgress(Button2, done, total); };
    const bool completed = RunAction([&] {
        // the rows shown are the rows written; without any (a month that could not be read) the
        // chosen month is read for the workbook
        if (m_shown && Rows()->isOpen()) WriteRows(*Rows(), *m_shown, xl, progress);
        else ExportMonth(Month(), xl, progress);
    }, [&] {
        wait.restore();
        EndExportProgress(Button2);
    });
    if (!completed) return;
    wait.restore();
    EndExportProgress(Button2);
    TellWhereSaved(xl);
}

namespace {
// Both grids' models declare their columns alike; the grid applies them after the change.
template <class Grid>
void PaintDays(Grid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond) {
    auto* model = grid->gridModel();
    for (int day = 1; day <= 31; ++day) {
        GridColumn& c = model->column(firstDay + day - 1);
        if (day > m.days()) {
            c.titleColor = kSilver;
            c.visible = !hideBeyond;
        } else {
            c.titleColor = m.isWeekend(day) ? std::optional<QColor>(kRed) : std::nullopt;
            c.visible = true;
        }
    }
    grid->applyColumnLayout();
    grid->viewport()->update();
}
}  // namespace

void PaintDayColumns(DbGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond) {
    PaintDays(grid, firstDay, m, hideBeyond);
}

void PaintDayColumns(GroupedGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond) {
    PaintDays(grid, firstDay, m, hideBeyond);
}

void DayCellStyle(const timesheets::SheetMonth& m, int day, const db::FieldValue& value, CellStyle& st) {
    if (day > m.days()) {
        st.hideText = true;
        return;
    }
    const bool red = m.isWeekend(day);
    if (red) st.foreground = kRed;
    if (value.isNull()) return;
    const qint64 hours = value.asInt64();
    if (hours == 0 && !red) st.foreground = kSilver;
    if (hours == 8) st.bold = true;
    if (hours > 8) {
        st.bold = true;
        st.background = kPaleGreen;
    }
}

}  // namespace ui
