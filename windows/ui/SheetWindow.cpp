#include "windows/ui/SheetWindow.h"
#include "windows/ui/Messages.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>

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
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(cb_year, &QComboBox::activated, this, [this] { ComboBox1Change(); });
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
    try {
        SetMonth(conn, m);
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return false;
    }
    ComboBox1Change();
    ShowModal(this);
    return true;
}

void SheetWindow::ShowExportProgress(QPushButton* button, int done, int total) {
    button->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PaintDayColumns(DbGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond) {
    DatasetModel* model = grid->gridModel();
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
