// The operation choice: the outputs of the journal's date and shift, one row per worker, operation
// kind and colour; the chosen one joins the pay composition at its amount per hour.
#include "windows/journal/Unit134.h"
#include "windows/ui/Remember.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/journal/Statements.h"
#include "core/journal/Painting.h"
#include "windows/ui/DbGrid.h"

#include <QPushButton>

ui::LazyWindow<TForm134> Form134;

namespace {
QList<ui::GridColumn> Columns() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {ui::Column(QStringLiteral("p_fio"), QStringLiteral("Марка изделия"), 260),
            ui::Column(QStringLiteral("vid"), QStringLiteral("Операция"), 155),
            ui::Column(QStringLiteral("color"), QStringLiteral("Цвет"), 45, Qt::AlignCenter),
            ui::Column(QStringLiteral("f_summ"), QStringLiteral("Сумма (р.)"), 89, right, true, ui::Shown::Money),
            ui::Column(QStringLiteral("t_time"), QStringLiteral("Время (ч.)"), 78, right)};
}
}  // namespace

TForm134::TForm134(QWidget* parent)
    : ui::ChoiceDialog(parent, DataModule6->ADO_DB, QStringLiteral("Выбор операции (134)"), Columns(),
                       journal::Sql().operationChoice.sql),
      DBGrid2(ChoiceGrid()), Button1(ChooseButton()), Button2(ExitButton()), painting(ChoiceRows()) {
    Form134 = this;
    connect(DBGrid2, &ui::DbGrid::rowDoubleClicked, this, &TForm134::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm134::Button1Click);
    ui::Resizable(this, 690, 420);
}

TForm134::~TForm134() {
    if (Form134 == this) Form134 = nullptr;
}

void TForm134::OpenFor(qint64 payWorker, const QDate& journalDate, int smenaNo) {
    PayWorker = payWorker;
    ShowRows([&](db::Dataset& rows) {
        rows.setParam(QStringLiteral("i_smena"), smenaNo);
        rows.setParam(QStringLiteral("d_date"), journalDate);
    });
}

void TForm134::Button1Click() {
    // a group without hours is refused: the list stays open for another choice
    Choose([&](db::Dataset& rows) {
        return journal::AddOperationItem(DataModule6->ADO_DB, DataModule6->StagingOwner, PayWorker, rows);
    });
}
