// The average-piecework choice: the hour records of the journal's date (every kind); the chosen one
// joins the pay composition at its price per hour.
#include "windows/journal/Unit135.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/Modal.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

TForm135* Form135 = nullptr;

TForm135::TForm135(QWidget* parent) : QDialog(parent) {
    Form135 = this;
    setWindowTitle(QStringLiteral("Среднесдельная (135)"));
    auto* root = new QVBoxLayout(this);
    DBGrid1 = new ui::DbGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns({ui::Column(QStringLiteral("fio"), QStringLiteral("ФИО"), 300),
                         ui::Column(QStringLiteral("s_caption"), QStringLiteral("Номенклатура"), 267),
                         ui::Column(QStringLiteral("vid"), QStringLiteral("Работа"), 156),
                         ui::Column(QStringLiteral("price"), QStringLiteral("Цена"), 80, right),
                         ui::Column(QStringLiteral("cnt"), QStringLiteral("Кол-во"), 60, right),
                         ui::Column(QStringLiteral("summ"), QStringLiteral("Итого"), 80, right),
                         ui::Column(QStringLiteral("s_holiday"), QStringLiteral("Вых."), 33, Qt::AlignCenter),
                         ui::Column(QStringLiteral("s_night"), QStringLiteral("Ноч."), 33, Qt::AlignCenter)});
    root->addWidget(DBGrid1, 1);
    std::tie(Button5, Button8) = ui::AddDialogButtons(this, root, QStringLiteral("Выбрать"), QStringLiteral("Выход"));

    fatigue = new db::Dataset(DataModule6->ADO_DB, this);
    fatigue->setSql(journal::HoursListSql());
    DBGrid1->setDataset(fatigue);
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm135::Button5Click);
    connect(Button5, &QPushButton::clicked, this, &TForm135::Button5Click);
    setFixedSize(1060, 420);
}

TForm135::~TForm135() {
    if (Form135 == this) Form135 = nullptr;
}

void TForm135::OpenFor(qint64 payWorker, const QDate& journalDate) {
    PayWorker = payWorker;
    fatigue->close();
    fatigue->setParam(QStringLiteral("d_date"), journalDate);
    try {
        fatigue->open();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    DBGrid1->setFocus();
    ui::ShowModal(this);
    fatigue->close();
}

void TForm135::Button5Click() {
    if (!fatigue->isOpen() || fatigue->isEmpty()) return;
    try {
        // a record without hours is refused with a message and the list stays open for another choice
        if (!journal::AddHoursItem(*DataModule6, PayWorker, *fatigue)) return;
    } catch (const std::exception& e) {
        app::ShowMessage(QStringLiteral("Невозможно сохранить данные в БД!\n") + app::ErrorText(e), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        reject();
        return;
    }
    accept();
}
