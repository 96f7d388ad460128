// The operation choice: the outputs of the journal's date and shift, one row per worker, operation
// kind and colour; the chosen one joins the pay composition at its amount per hour.
#include "windows/journal/Unit134.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/journal/Painting.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/Modal.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

TForm134* Form134 = nullptr;

TForm134::TForm134(QWidget* parent) : QDialog(parent) {
    Form134 = this;
    setWindowTitle(QStringLiteral("Выбор операции (134)"));
    auto* root = new QVBoxLayout(this);
    DBGrid2 = new ui::DbGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid2->setColumns({ui::Column(QStringLiteral("p_fio"), QStringLiteral("Марка изделия"), 260),
                         ui::Column(QStringLiteral("vid"), QStringLiteral("Операция"), 155),
                         ui::Column(QStringLiteral("color"), QStringLiteral("Цвет"), 45, Qt::AlignCenter),
                         ui::Column(QStringLiteral("f_summ"), QStringLiteral("Сумма (р.)"), 89, right),
                         ui::Column(QStringLiteral("t_time"), QStringLiteral("Время (ч.)"), 78, right)});
    root->addWidget(DBGrid2, 1);
    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Выбрать"), QStringLiteral("Выход"));

    painting = new db::Dataset(DataModule6->ADO_DB, this);
    painting->setSql(journal::OperationChoiceSql());
    DBGrid2->setDataset(painting);
    connect(DBGrid2, &ui::DbGrid::rowDoubleClicked, this, &TForm134::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm134::Button1Click);
    setFixedSize(690, 420);
}

TForm134::~TForm134() {
    if (Form134 == this) Form134 = nullptr;
}

void TForm134::OpenFor(qint64 payWorker, const QDate& journalDate, int smenaNo) {
    PayWorker = payWorker;
    painting->close();
    painting->setParam(QStringLiteral("i_smena"), smenaNo);
    painting->setParam(QStringLiteral("d_date"), journalDate);
    try {
        painting->open();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    DBGrid2->setFocus();
    ui::ShowModal(this);
    painting->close();
}

void TForm134::Button1Click() {
    if (!painting->isOpen() || painting->isEmpty()) return;
    try {
        // a group without hours is refused with a message and the list stays open for another choice
        if (!journal::AddOperationItem(*DataModule6, PayWorker, *painting)) return;
    } catch (const std::exception& e) {
        app::ShowMessage(QStringLiteral("Невозможно сохранить данные в БД!\n") + app::ErrorText(e), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        reject();
        return;
    }
    accept();
}
