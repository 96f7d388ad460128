// The production calendar of a year, kept by administrators: a click on a day changes its kind.
#include "windows/monthclose/Unit44.h"
#include "core/journal/Calendar.h"
#include "windows/app/Unit6.h"
#include "windows/ui/Action.h"
#include "windows/ui/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that dialog.
ui::LazyWindow<TForm44> Form44;

namespace {
using journal::DayKind;

// Steps a kind round the cycle working, day off, holiday, shortened and back to working.
DayKind NextKind(DayKind k) {
    switch (k) {
    case DayKind::Working: return DayKind::DayOff;
    case DayKind::DayOff: return DayKind::Holiday;
    case DayKind::Holiday: return DayKind::Shortened;
    case DayKind::Shortened: return DayKind::Working;
    }
    // A value outside the four kinds, such as an int read back that matches none, restarts at
    // working.
    return DayKind::Working;
}

void Paint(QTableWidgetItem* item, DayKind k) {
    // The kind is kept on the cell so DayClick can step it without another read; the date sits
    // under Qt::UserRole.
    item->setData(Qt::UserRole + 1, static_cast<int>(k));
    switch (k) {
    case DayKind::Working: item->setBackground(Qt::white); item->setToolTip(QStringLiteral("рабочий")); break;
    case DayKind::DayOff: item->setBackground(QColor(255, 200, 200)); item->setToolTip(QStringLiteral("выходной")); break;
    case DayKind::Holiday: item->setBackground(QColor(255, 120, 120)); item->setToolTip(QStringLiteral("праздничный")); break;
    case DayKind::Shortened: item->setBackground(QColor(255, 240, 170)); item->setToolTip(QStringLiteral("сокращённый")); break;
    }
}
}  // namespace

TForm44::TForm44(QWidget* parent) : QDialog(parent) {
    Form44 = this;
    setWindowTitle(QStringLiteral("Производственный календарь (44)"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Год"), this));
    SpinYear = new QSpinBox(this);
    SpinYear->setRange(2000, 2100);
    top->addWidget(SpinYear);
    Label1 = new QLabel(this);
    top->addWidget(Label1, 1);
    root->addLayout(top);
    auto* grid = new QGridLayout;
    // Month names come in Russian whatever the system locale.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    for (int m = 0; m < 12; ++m) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(ru.standaloneMonthName(m + 1), this));
        // Six week rows hold any month: a 31-day month starting on Sunday has offset 6 and its
        // last day at index 36, row 5.
        QTableWidget* t = Months[m] = new QTableWidget(6, 7, this);
        t->setHorizontalHeaderLabels(QStringLiteral("Пн Вт Ср Чт Пт Сб Вс").split(QLatin1Char(' ')));
        t->verticalHeader()->hide();
        t->horizontalHeader()->setDefaultSectionSize(28);
        t->verticalHeader()->setDefaultSectionSize(20);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setFixedSize(7 * 28 + 4, 6 * 20 + t->horizontalHeader()->sizeHint().height() + 4);
        // The month index is captured so DayClick knows which table was clicked.
        connect(t, &QTableWidget::cellClicked, this, [this, m](int row, int column) { DayClick(m, row, column); });
        box->addWidget(t);
        // Three rows of four months.
        grid->addLayout(box, m / 4, m % 4);
    }
    root->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Щелчок по дню меняет его вид: рабочий → выходной → праздничный → сокращённый."), this), 1);
    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(Button1);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Each change of the year re-reads the calendar.
    connect(SpinYear, &QSpinBox::valueChanged, this, &TForm44::ShowYear);
}

TForm44::~TForm44() {
    if (Form44 == this) Form44 = nullptr;
}

void TForm44::OpenFor(int year) {
    {
        // Blocks valueChanged so the year is read once, by the explicit ShowYear below, not twice.
        const QSignalBlocker block(SpinYear);
        SpinYear->setValue(year);
    }
    ShowYear();
    ui::ShowModal(this);
}

void TForm44::ShowYear() {
    const int year = SpinYear->value();
    QMap<QDate, DayKind> kinds;
    // A failed read returns before touching the months, so the previous year and its totals stay
    // shown.
    if (!ui::RunAction([&] { kinds = journal::YearKinds(DataModule6->ADO_DB, year); })) return;
    int working = 0, hours = 0;
    for (int m = 0; m < 12; ++m) {
        QTableWidget* t = Months[m];
        // Cells outside the month are left without an item; DayClick returns on them.
        t->clearContents();
        const QDate first(year, m + 1, 1);
        // Monday is day 1, so a month starting on Wednesday has offset 2: its day 1 lands at row
        // 0, column 2, and day 6 at row 1, column 0.
        const int offset = first.dayOfWeek() - 1;
        for (int d = 0; d < first.daysInMonth(); ++d) {
            const QDate day = first.addDays(d);
            // A day with no stored kind takes the kind WeekendKind gives for it.
            const DayKind k = kinds.value(day, journal::WeekendKind(day));
            auto* item = new QTableWidgetItem(QString::number(d + 1));
            item->setTextAlignment(Qt::AlignCenter);
            item->setData(Qt::UserRole, day);
            Paint(item, k);
            t->setItem((offset + d) / 7, (offset + d) % 7, item);
            if (!journal::IsDayOffKind(k)) {
                ++working;
                // Shortened days count 7 hours, other working days 8: 20 full days and 1 shortened
                // give 21 days and 167 hours.
                hours += k == DayKind::Shortened ? 7 : 8;
            }
        }
    }
    Label1->setText(QStringLiteral("Рабочих дней: %1, часов при 40-часовой неделе: %2").arg(working).arg(hours));
}

void TForm44::DayClick(int month, int row, int column) {
    QTableWidgetItem* item = Months[month]->item(row, column);
    // Cells before the first or after the last day of the month have no item.
    if (!item) return;
    const QDate day = item->data(Qt::UserRole).toDate();
    const DayKind next = NextKind(static_cast<DayKind>(item->data(Qt::UserRole + 1).toInt()));
    // After a write that succeeded the whole year is re-read, so the cell's colour and the totals
    // both follow.
    if (!ui::RunAction([&] { journal::SetDayKind(DataModule6->ADO_DB, day, next); })) return;
    ShowYear();
}
