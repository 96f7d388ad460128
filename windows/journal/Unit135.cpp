// The average-piecework choice: the hour records of the journal's date (every kind); the chosen one
// joins the pay composition at its price per hour.
#include "windows/journal/Unit135.h"
#include "windows/ui/Remember.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/journal/Statements.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "windows/ui/DbGrid.h"

#include <QPushButton>

// The single shared instance: the constructor stores itself here and the destructor clears it.
ui::LazyWindow<TForm135> Form135;

// Shared by this choice and the hours list window (TForm25 puts it on its own grid), so a change
// here alters both grids; the field names must match the columns of the hoursList statement that
// both of them run.
QList<ui::GridColumn> HourRecordColumns() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {ui::Column(QStringLiteral("fio"), QStringLiteral("ФИО"), 300),
            ui::Column(QStringLiteral("s_caption"), QStringLiteral("Номенклатура"), 267),
            ui::Column(QStringLiteral("vid"), QStringLiteral("Работа"), 156),
            ui::Column(QStringLiteral("price"), QStringLiteral("Цена"), 80, right),
            ui::Column(QStringLiteral("cnt"), QStringLiteral("Кол-во"), 60, right),
            ui::Column(QStringLiteral("summ"), QStringLiteral("Итого"), 80, right, true, ui::Shown::Money),
            ui::Column(QStringLiteral("s_holiday"), QStringLiteral("Вых."), 33, Qt::AlignCenter),
            ui::Column(QStringLiteral("s_night"), QStringLiteral("Ноч."), 33, Qt::AlignCenter)};
}

// The base dialog runs the hoursList statement; the grid, both buttons and the row set belong to
// the base, and this class only keeps pointers to them under its own names.
TForm135::TForm135(QWidget* parent)
    : ui::ChoiceDialog(parent, DataModule6->ADO_DB, QStringLiteral("Среднесдельная (135)"), HourRecordColumns(),
                       journal::Sql().hoursList.sql),
      DBGrid1(ChoiceGrid()), Button5(ChooseButton()), Button8(ExitButton()), fatigue(ChoiceRows()) {
    Form135 = this;
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm135::Button5Click);
    connect(Button5, &QPushButton::clicked, this, &TForm135::Button5Click);
    ui::Resizable(this, 1060, 420);
}

// Cleared only while it still points at this instance, so a newer instance that has already
// registered stays registered.
TForm135::~TForm135() {
    if (Form135 == this) Form135 = nullptr;
}

// PayWorker is stored before the rows are shown because Button5Click reads it once a row is
// chosen; only d_date is bound, so every hour record of that date is listed, whatever its kind.
void TForm135::OpenFor(qint64 payWorker, const QDate& journalDate) {
    PayWorker = payWorker;
    ShowRows([&](db::Dataset& rows) { rows.setParam(QStringLiteral("d_date"), journalDate); });
}

void TForm135::Button5Click() {
    // a record without hours is refused: the list stays open for another choice
    Choose([&](db::Dataset& rows) {
        // The row passed in is the grid's current record; its outcome decides whether the choice
        // is accepted.
        return journal::AddHoursItem(DataModule6->ADO_DB, DataModule6->StagingOwner, PayWorker, rows);
    });
}
