// The sheet by nomenclature groups: the maintenance-work or the average-piecework hours of a month,
// per group one row per worker, kind and day or night, with the month's hours and money, the group's
// money under each group, and the workbook with group totals.
#include "windows/timesheets/Unit31.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/monthclose/Unit40.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm31* Form31 = nullptr;

TForm31::TForm31(QWidget* parent) : ui::SheetWindow(parent) {
    Form31 = this;
    setWindowTitle(QStringLiteral("Табель по номенклатурным группам (31)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    H_Tabel_7777 = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel_7777->setSql(timesheets::GroupSheetSql(timesheets::kGroupsMaintenance));
    H_Tabel_7778 = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel_7778->setSql(timesheets::GroupSheetSql(timesheets::kGroupsAverage));
    SheetQuery = H_Tabel_7777;

    DBGridEh1 = new ui::GroupedGrid(this);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    QList<ui::GridColumn> cols{
        ui::Column(QStringLiteral("s_nom"), QStringLiteral("Номенкл. гр."), 160, left, false),
        ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 220),
        ui::Column(QStringLiteral("s_night"), QStringLiteral("!"), 50, Qt::AlignCenter),
    };
    for (int d = 1; d <= 31; ++d)
        cols << ui::Column(QStringLiteral("d%1").arg(d), QString::number(d), 22, Qt::AlignCenter);
    cols << ui::Column(QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 84, right)
         << ui::Column(QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 72, Qt::AlignCenter)
         << ui::Column(QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 66, right);
    DBGridEh1->setColumns(cols);
    DBGridEh1->gridModel()->setGrouping(QStringLiteral("s_nom"), QStringLiteral("fio"), QStringLiteral("ИТОГО:"),
                                        {QStringLiteral("f_price")});
    // a worker's money in the group stands on each of his rows of another kind: counted once
    DBGridEh1->gridModel()->setSumOncePer({QStringLiteral("id"), QStringLiteral("i_night")});
    DBGridEh1->gridModel()->setStyleHook([this](int, int column, const db::FieldValue& value, ui::CellStyle& st) {
        const int day = column - kFirstDayColumn + 1;
        if (day >= 1 && day <= 31 && m_shown) ui::DayCellStyle(*m_shown, day, value, st);
    });
    HookExplain(DBGridEh1, [this](const QModelIndex& i) -> std::optional<monthclose::Request> {
        const ui::GroupedModel* model = DBGridEh1->gridModel();
        if (model->rowKind(i.row()) != ui::GroupedModel::RowKind::Record) return std::nullopt;
        return ExplainRequestAt(model->recNoAt(i.row()), i.column());
    });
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

    connect(Button2, &QPushButton::clicked, this, &TForm31::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm31::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    setFixedSize(1240, 640);
}

TForm31::~TForm31() {
    if (Form31 == this) Form31 = nullptr;
}

void TForm31::OpenMode(int kind, const timesheets::SheetMonth& m) {
    const bool maintenance = kind == timesheets::kGroupsMaintenance;
    Tag = maintenance ? timesheets::kGroupsMaintenance : timesheets::kGroupsAverage;
    setWindowTitle(maintenance ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                               : QStringLiteral("Табель по ном. гр. ср. сдельная (31)"));
    SheetQuery = maintenance ? H_Tabel_7777 : H_Tabel_7778;
    DBGridEh1->setDataset(SheetQuery);
    Button2->setText(QStringLiteral("Excel"));
    m_shown.reset();
    if (!ShowMonth(DataModule6->ADO_DB, m)) return;
    SheetQuery->close();
}

void TForm31::ComboBox1Change() {
    const timesheets::SheetMonth m = Month();
    const std::optional<timesheets::SheetMonth> before = m_shown;
    m_shown = m;  // the day colours follow the month whose rows are drawn
    timesheets::BindGroupSheet(*SheetQuery, m);
    try {
        SheetQuery->reopen();
    } catch (const std::exception& e) {
        // the rows of the month shown so far stay, and so do its boxes, colours and parameters
        m_shown = before;
        SelectShown();
        app::ShowUnhandled(&e);
        return;
    }
    ui::PaintDayColumns(DBGridEh1, kFirstDayColumn, m, false);
}

void TForm31::SelectShown() {
    if (!m_shown) return;
    timesheets::BindGroupSheet(*SheetQuery, *m_shown);
    ComboBox1->setCurrentIndex(m_shown->month - 1);
    cb_year->setCurrentIndex(cb_year->findData(m_shown->year));
}

void TForm31::Button5Click() {
    if (!m_shown) {  // nothing could be read yet: try the chosen month
        ComboBox1Change();
        return;
    }
    const int recNo = SheetQuery->recNo();
    try {
        SheetQuery->reopen();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    if (recNo >= 1 && !SheetQuery->isEmpty()) SheetQuery->setRecNo(recNo);
}

void TForm31::Button2Click() {
    if (!m_shown && !Month().isValid()) return;  // no year to read
    ui::WaitCursor wait;
    excel::ExcelRef xl;
    const auto progress = [this](int done, int total) { ShowExportProgress(Button2, done, total); };
    try {
        // the rows shown are the rows written; without any (a month that could not be read) the
        // chosen month is read for the workbook
        const int r = m_shown && SheetQuery->isOpen()
                          ? timesheets::WriteGroupSheet(*SheetQuery, Tag, *m_shown, xl, progress)
                          : timesheets::ExportGroupSheet(DataModule6->ADO_DB, Tag, Month(), xl, progress);
        if (r == -1) wait.restore();
    } catch (const std::exception& e) {
        wait.restore();
        app::ShowUnhandled(&e);
    }
}

std::optional<monthclose::Request> TForm31::ExplainRequestAt(int recNo, int column) const {
    if (!m_shown || !SheetQuery->isOpen() || recNo < 1 || recNo > SheetQuery->recordCount()) return std::nullopt;
    monthclose::Request r;
    r.month = *m_shown;
    r.sheet = Tag == timesheets::kGroupsMaintenance ? monthclose::Sheet::GroupsMaintenance : monthclose::Sheet::GroupsAverage;
    r.worker = SheetQuery->fieldAt(recNo, QStringLiteral("id")).asInt64();
    r.group = SheetQuery->fieldAt(recNo, QStringLiteral("id_nom")).asInt64();
    r.night = SheetQuery->fieldAt(recNo, QStringLiteral("i_night")).asInteger();
    r.kind = SheetQuery->fieldAt(recNo, QStringLiteral("i_type")).asInteger();
    const int day = column - kFirstDayColumn + 1;
    const auto field = [&](const QString& name) { return SheetQuery->fieldAt(recNo, name); };
    if (day >= 1 && day <= 31) {
        if (day > m_shown->days()) return std::nullopt;
        r.day = day;
        r.shownHours = field(QStringLiteral("d%1").arg(day)).asInt64();
    } else if (column == kPriceColumn) {
        r.figure = monthclose::Figure::Money;
        r.shownMoney = monthclose::Decimal::Parse(field(QStringLiteral("f_price")).raw().toString()).value_or(monthclose::Decimal());
    } else if (column == kPriceColumn + 1) {
        r.figure = monthclose::Figure::Hours;
        r.shownHours = field(QStringLiteral("i_time")).asInt64();
    } else {
        return std::nullopt;
    }
    return r;
}
