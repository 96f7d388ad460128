// The shift journal: the entries of one date and shift view, their acceptance, and the way to every other window.
#include "windows/journal/Unit1.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "db/Command.h"
#include "db/DbError.h"
#include "core/journal/Calendar.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "db/ReservedCodes.h"
#include "windows/journal/Unit11.h"
#include "windows/journal/Unit134.h"
#include "windows/journal/Unit135.h"
#include "windows/journal/Unit24.h"
#include "windows/journal/Unit25.h"
#include "windows/journal/Unit33.h"
#include "windows/refbooks/Unit10.h"
#include "windows/reports/Unit18.h"
#include "windows/monthclose/Unit40.h"
#include "windows/monthclose/Unit44.h"
#include "windows/timesheets/Unit45.h"
#include "windows/journal/Unit46.h"
#include "windows/refbooks/Unit47.h"
#include "windows/journal/Unit48.h"
#include "core/journal/Brigade.h"
#include "windows/monthclose/Unit41.h"
#include "windows/monthclose/Unit43.h"
#include "windows/refbooks/Unit132.h"
#include "windows/refbooks/Unit2.h"
#include "windows/refbooks/Unit22.h"
#include "windows/refbooks/Unit26.h"
#include "windows/refbooks/Unit29.h"
#include "windows/refbooks/Unit3.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/refbooks/Unit7.h"
#include "windows/refbooks/Unit8.h"
#include "windows/refbooks/Unit9.h"
#include "core/excel/ExcelBridge.h"
#include "windows/timesheets/T13Window.h"
#include "windows/timesheets/Unit19.h"
#include "windows/timesheets/Unit27.h"
#include "windows/timesheets/Unit30.h"
#include "windows/timesheets/Unit31.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/Remember.h"
#include "windows/ui/StatusLine.h"
#include "windows/ui/WaitCursor.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

namespace {
// The status column's colours: green for an accepted entry, red otherwise.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
}  // namespace

// The window is built before the data module exists. In personal mode only the settings are
// checked here, and the connection opens later at sign-in. The login window and the lazy windows
// are made only when that check or the connection succeeds.
TForm1::TForm1(const QStringList& args, QWidget* parent) : QDialog(parent) {
    Form1 = this;
    BuildWindow();
    // FormCreate: the data module, the connection, then the login window, which becomes the main window
    new TDataModule6(this);
    const app::WindowStart start = app::WindowStartOf(args);
    m_connected = start.personal ? app::SettingsUsable(start.settings) : app::ConnectDataModule(*DataModule6, args);
    if (m_connected) {
        new TForm23(this, start);
        CreateWindows();
    }
    // DataModule6 was created just above, so this holds even when the connection failed.
    CurSmena = DataModule6->Smena1;
}

TForm1::~TForm1() {
    // a window closing with the journal builds no other one under it
    ui::SetWindowOwner(nullptr);
    // The login window has no parent, so the journal deletes it; Form23 is null when it was never
    // made or is already gone.
    delete Form23;
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildWindow() {
    setWindowTitle(QStringLiteral("Табель"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 6);

    MainMenu1 = new QMenuBar(this);
    root->setMenuBar(MainMenu1);
    // Stores each submenu's own action in the given field. ApplyRole and ApplyAvailability can
    // then switch off a whole menu (N2, N11, NMonth) through that one action.
    const auto topMenu = [this](const QString& caption, QAction** action) {
        QMenu* m = MainMenu1->addMenu(caption);
        *action = m->menuAction();
        return m;
    };
    const auto subMenu = [](QMenu* parentMenu, const QString& caption, QAction** action) {
        QMenu* m = parentMenu->addMenu(caption);
        *action = m->menuAction();
        return m;
    };
    QMenu* mRef = topMenu(QStringLiteral("&Справочники"), &N2);
    N1 = mRef->addAction(QStringLiteral("&Рабочие"));
    N3 = mRef->addAction(QStringLiteral("&Изделия"));
    N4 = mRef->addAction(QStringLiteral("&Цены"));
    N6 = mRef->addAction(QStringLiteral("&Операции"));
    N8 = mRef->addAction(QStringLiteral("&Ном. группы"));
    mRef->addSeparator();
    RevisionItem = mRef->addAction(QStringLiteral("П&ересмотр расценок..."));
    QMenu* mTab = topMenu(QStringLiteral("&Табель"), &N11);
    N9 = mTab->addAction(QStringLiteral("Табель с&делка"));
    N13 = mTab->addAction(QStringLiteral("Табель по с&менам"));
    QMenu* mHoz = subMenu(mTab, QStringLiteral("Табель &хоз. работ"), &N14);
    N20 = mHoz->addAction(QStringLiteral("По &людям"));
    N22 = mHoz->addAction(QStringLiteral("По &номенклатуре"));
    QMenu* mAvg = subMenu(mTab, QStringLiteral("Табель &ср. сдельная"), &N15);
    N18 = mAvg->addAction(QStringLiteral("По &людям"));
    N19 = mAvg->addAction(QStringLiteral("По &номенклатуре"));
    N17 = mTab->addAction(QStringLiteral("&Общий табель"));
    N23 = mTab->addAction(QStringLiteral("Общий табель &ЗП"));
    mTab->addSeparator();
    T13Item = mTab->addAction(QStringLiteral("&Форма Т-13..."));
    QMenu* mRep = topMenu(QStringLiteral("&Отчеты"), &N7);
    N10 = mRep->addAction(QStringLiteral("&Сводные отчеты"));
    mRep->addSeparator();
    ExportDirItem = mRep->addAction(QStringLiteral("&Папка для книг Excel..."));
    // The chosen folder is saved only when the dialog is accepted with a selection; cancelling
    // keeps the earlier export folder.
    connect(ExportDirItem, &QAction::triggered, this, [this] {
        QFileDialog pick(this, QStringLiteral("Папка для книг Excel"), excel::ExportDir());
        pick.setFileMode(QFileDialog::Directory);
        pick.setOption(QFileDialog::ShowDirsOnly);
        if (ui::ShowModal(&pick) == QDialog::Accepted && !pick.selectedFiles().isEmpty())
            excel::SaveExportDir(pick.selectedFiles().constFirst());
    });
    QMenu* mMonth = topMenu(QStringLiteral("&Месяц"), &NMonth);
    MonthCheckItem = mMonth->addAction(QStringLiteral("&Проверка и закрытие месяца..."));
    HistoryItem = mMonth->addAction(QStringLiteral("&История изменений..."));
    CalendarItem = mMonth->addAction(QStringLiteral("Производственный &календарь..."));
    AccrualCodesItem = mMonth->addAction(QStringLiteral("Коды &начислений для бухгалтерии..."));
    ImportItem = mMonth->addAction(QStringLiteral("З&агрузка записей из файла..."));
    // Each window is reached through its global, when the menu item is chosen and not before.
    connect(MonthCheckItem, &QAction::triggered, this, [this] { Form41->OpenFor(timesheets::SheetMonth::Of(DateT->date())); });
    connect(HistoryItem, &QAction::triggered, this, [] { Form43->OpenFor(QDate::currentDate()); });
    connect(CalendarItem, &QAction::triggered, this, [this] { Form44->OpenFor(DateT->date().year()); });
    connect(AccrualCodesItem, &QAction::triggered, this, [] { Form45->Open(); });
    // Rereads the shown day after the load, so that loaded entries appear in the list.
    connect(ImportItem, &QAction::triggered, this, [this] {
        Form46->Open();
        DateTChange();  // the day's list shows what was loaded
    });
    // An action placed directly on the menu bar, doing the same as the Выход button.
    N5 = MainMenu1->addAction(QStringLiteral("В&ыход"));
    connect(N5, &QAction::triggered, this, &TForm1::Button4Click);
    connect(N1, &QAction::triggered, this, [] { Form5->OpenReference(); });
    connect(N3, &QAction::triggered, this, [] { Form3->OpenReference(); });
    connect(N4, &QAction::triggered, this, [] { Form4->OpenFromMenu(); });
    connect(N6, &QAction::triggered, this, [] { Form8->OpenFromMenu(); });
    connect(N8, &QAction::triggered, this, [] { Form26->OpenReference(); });
    // the revision window is made when it is first asked for
    connect(RevisionItem, &QAction::triggered, this, [] { Form47->Open(); });
    // the time sheets open on the current month; the sheet by shifts on the journal's month
    // (or on the month the user chose last)
    const auto thisMonth = [] { return ui::LastMonth(timesheets::SheetMonth::Of(QDate::currentDate())); };
    // Form27 serves several sheets, chosen by the mode number passed with the month.
    connect(N9, &QAction::triggered, this, [thisMonth] { Form27->OpenMode(9, thisMonth()); });
    connect(N13, &QAction::triggered, this, [this] { Form19->OpenFor(timesheets::SheetMonth::Of(DateT->date())); });
    connect(N20, &QAction::triggered, this, [thisMonth] { Form27->OpenMode(14, thisMonth()); });
    connect(N22, &QAction::triggered, this, [thisMonth] { Form31->OpenMode(db::kMaintenanceWork, thisMonth()); });
    connect(N18, &QAction::triggered, this, [thisMonth] { Form27->OpenMode(15, thisMonth()); });
    connect(N19, &QAction::triggered, this, [thisMonth] { Form31->OpenMode(db::kAveragePiecework, thisMonth()); });
    connect(N17, &QAction::triggered, this, [thisMonth] { Form27->OpenMode(17, thisMonth()); });
    connect(N23, &QAction::triggered, this, [thisMonth] { Form30->OpenFor(thisMonth()); });
    connect(N10, &QAction::triggered, this, [] { Form18->OpenFor(QDate::currentDate()); });
    // The T-13 form is local to the lambda, so each choice builds a new one and it is destroyed
    // when the lambda returns.
    connect(T13Item, &QAction::triggered, this, [this] {
        TFormT13 form(this);
        form.OpenFor(timesheets::SheetMonth::Of(DateT->date()));
    });

    auto* top = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("Смена №&1"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Смена №&2"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Смена №&3"), this);
    RadioButton4 = new QRadioButton(QStringLiteral("Пе&реработка"), this);
    // The number 1..4 is captured by value into each button's lambda. toggled fires for both the
    // button turned off and the one turned on, and only the one turned on calls RadioButtonClick.
    int no = 0;
    for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        const int n = ++no;
        rb->setMinimumWidth(110);
        top->addWidget(rb);
        // Checked before its signal is connected, so no RadioButtonClick runs while the window is
        // built. That matters because DataModule6 does not exist yet.
        rb->setChecked(n == 1);  // shift 1 selected at start
        SetShiftStyle(rb, n == 1);
        connect(rb, &QRadioButton::toggled, this, [this, n](bool on) { if (on) RadioButtonClick(n); });
    }
    top->addSpacing(20);
    CBox1 = new QCheckBox(QStringLiteral("&Выходной"), this);
    // Only the box's colour follows it; the lists are not reread.
    connect(CBox1, &QCheckBox::toggled, this, &TForm1::CBox1Click);
    top->addWidget(CBox1);
    top->addSpacing(20);
    DateT = new QDateEdit(QDate::currentDate(), this);
    DateT->setCalendarPopup(true);
    DateT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateT->setMinimumWidth(120);
    auto* dateLabel = new QLabel(QStringLiteral("Д&ата:"), this);
    dateLabel->setBuddy(DateT);
    // a date picked in the calendar takes effect when the calendar closes, however it is closed (a
    // click on a day, Enter, Esc or a click outside after moving with the keys); the calendar is
    // built when it is first opened (eventFilter), not at start-up
    DateT->installEventFilter(this);
    top->addWidget(dateLabel);
    top->addWidget(DateT);
    top->addStretch();
    root->addLayout(top);

    DBGrid2 = new ui::DbGrid(this);
    const auto center = Qt::AlignCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid2->setColumns({
        ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 170),
        ui::Column(QStringLiteral("marka"), QStringLiteral("Марка изделия"), 130),
        ui::Column(QStringLiteral("vid"), QStringLiteral("Операция"), 140),
        ui::Column(QStringLiteral("nmn"), QStringLiteral("Вид"), 140),
        ui::Column(QStringLiteral("color"), QStringLiteral("Цвет"), 45, center),
        ui::Column(QStringLiteral("time"), QStringLiteral("Часы"), 45, right),
        ui::Column(QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 60, right),
        ui::Column(QStringLiteral("brak"), QStringLiteral("Брак"), 45, right),
        ui::Column(QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 90, right, true, ui::Shown::Money),
        ui::Column(QStringLiteral("prize"), QStringLiteral("Премия (%)"), 60, right, false),
        ui::Column(QStringLiteral("ok"), QStringLiteral("Принято"), 60, center, true, ui::Shown::Status),
        ui::Column(QStringLiteral("vvod"), QStringLiteral("Заведен"), 90, center, true, ui::Shown::Date),
    });
    // Index 10 is the twelve columns' eleventh, "ok". Each of its cells is drawn bold, green when
    // journal::IsAccepted takes the raw text and red otherwise.
    DBGrid2->gridModel()->setStyleHook([](int, int column, const db::FieldValue& v, ui::CellStyle& st) {
        if (column != 10) return;  // the status column
        st.bold = true;
        st.foreground = journal::IsAccepted(v.raw().toString()) ? kGreen : kRed;
    });
    connect(DBGrid2, &ui::DbGrid::rowDoubleClicked, this, &TForm1::DBGrid2DblClick);
    // the list keys do what the buttons below do, when the role may
    const auto press = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
    };
    connect(DBGrid2, &ui::DbGrid::addRequested, this, [this, press] { press(Button1); });
    connect(DBGrid2, &ui::DbGrid::changeRequested, this, [this, press] { press(Button2); });
    connect(DBGrid2, &ui::DbGrid::deleteRequested, this, [this, press] { press(Button3); });
    connect(DBGrid2, &ui::DbGrid::refreshRequested, this, [this, press] { press(Button8); });
    EntryMenu = new QMenu(this);
    EntryExplainItem = EntryMenu->addAction(QStringLiteral("Из чего сложилось…"));
    EntryHistoryItem = EntryMenu->addAction(QStringLiteral("История"));
    connect(EntryExplainItem, &QAction::triggered, this, &TForm1::EntryExplainClick);
    connect(EntryHistoryItem, &QAction::triggered, this, &TForm1::EntryHistoryClick);
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // the menu is about the row under the pointer, which becomes the current one
        const QModelIndex at = DBGrid2->indexAt(pos);
        // A click outside any row opens no menu.
        if (!at.isValid()) return;
        DBGrid2->setCurrentIndex(at);
        EntryMenu->popup(DBGrid2->viewport()->mapToGlobal(pos));
    });
    root->addWidget(DBGrid2, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("&Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("&Удалить"), this);
    Button6 = new QPushButton(QStringLiteral("&Покраска"), this);
    Button7 = new QPushButton(QStringLiteral("&Бригада"), this);
    BrigadeButton = new QPushButton(QStringLiteral("Бригадный на&ряд"), this);
    // In a QDialog an auto-default push button takes Enter when it has the focus; every button in
    // this row has it turned off.
    BrigadeButton->setAutoDefault(false);
    Button8 = new QPushButton(QStringLiteral("Об&новить"), this);
    Button5 = new QPushButton(QStringLiteral("Ср.сд./&хоз. работы"), this);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Button6, Button7, Button8, Button5, Button4}) b->setAutoDefault(false);
    PopupMenu1 = new QMenu(this);
    N21 = PopupMenu1->addAction(QStringLiteral("Копия"));
    // A right click on Добавить offers Копия, which copies the current entry through the change
    // path.
    Button1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Button1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Button1->mapToGlobal(p)); });
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addSpacing(24);
    bottom->addWidget(Button6);
    bottom->addWidget(Button7);
    bottom->addWidget(BrigadeButton);
    bottom->addStretch();
    bottom->addWidget(Button8);
    bottom->addSpacing(24);
    bottom->addWidget(Button5);
    bottom->addSpacing(24);
    bottom->addWidget(Button4);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(N21, &QAction::triggered, this, &TForm1::N21Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(BrigadeButton, &QPushButton::clicked, this, &TForm1::BrigadeButtonClick);

    // windows that later versions bring: shown, but not usable yet
    m_unavailable = {};
    ApplyAvailability();
    // the order Tab follows: the views, the day off, the date, the list, then the buttons left to right
    QWidget* order[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, CBox1, DateT, DBGrid2,
                        Button1, Button2, Button3, Button6, Button7, BrigadeButton, Button8, Button5, Button4};
    // Chains the controls in pairs, starting from the second element so that each one follows the
    // one before it.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    ui::Resizable(this, 1120, 640);
}

// Also called by the login window after the role is applied, so that unavailable controls stay off
// whatever the role allowed.
void TForm1::ApplyAvailability() {
    for (QObject* o : m_unavailable) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(false);
        else if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(false);
    }
}

void TForm1::SetShiftStyle(QRadioButton* rb, bool selected) {
    rb->setStyleSheet(selected ? QStringLiteral("QRadioButton { background-color: rgb(0,128,0); font-weight: bold; }")
                               : QString());
}

// Follows SmenaNo; a number outside 1..4 falls to the first view through SmenaQuery.
db::Dataset* TForm1::SelectedQuery() const { return DataModule6->SmenaQuery(SmenaNo); }

void TForm1::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show made by the program resets the day; a spontaneous show from the window system
    // leaves the date and lists as they are.
    if (!e->spontaneous()) FormActivate();
}

bool TForm1::eventFilter(QObject* obj, QEvent* e) {
    // a click or a key on the date box may open the calendar: it is built now, before it opens
    if (obj == DateT && !m_calendarPopup && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)) {
        // Asking for the calendar widget builds it. Its top-level popup is stored once and watched
        // from then on, so the hide test below can recognise it.
        m_calendarPopup = DateT->calendarWidget()->window();
        m_calendarPopup->installEventFilter(this);
    }
    if (obj == m_calendarPopup && e->type() == QEvent::Hide) {
        // Deferred to the event loop so that the comparison runs after the hide has been handled.
        // The lists are reread only when the box's day differs from the day they show.
        QTimer::singleShot(0, this, [this] {
            if (DateT->date() != m_listDate) DateTChange();
        });
    }
    if (obj == DateT && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return or Enter on the date box reads the typed day and is consumed, so the key goes no
        // further into the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DateTChange();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TForm1::keyPressEvent(QKeyEvent* e) {
    // Esc would end the program: ask first ("Нет" the default)
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (app::ShowMessage(QStringLiteral("Завершить работу с программой?"), QStringLiteral("Выход"),
                             app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) == app::IDYES)
            close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForm1::ShowStatus(const QString& text) { ui::ShowStatus(this, text); }

void TForm1::SetDateParams(const QDate& date) {
    // All four views get the date, whether or not they are open, so that a view opened later reads
    // the same day.
    for (int n = 1; n <= 4; ++n) DataModule6->SmenaQuery(n)->setParam(QStringLiteral("data"), date);
}

std::vector<db::Dataset*> TForm1::ShiftQueries() const {
    return {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4};
}

// Each program-made show goes back to today. It closes and unfilters all four views and opens only
// the first, so a later switch to another view reads it then.
void TForm1::FormActivate() {
    DateT->setDate(QDate::currentDate());
    // Only ever ticks the box; an already ticked box stays ticked on a working day.
    if (CalendarDayOff(QDate::currentDate())) CBox1->setChecked(true);
    for (db::Dataset* q : ShiftQueries()) {
        q->close();
        q->setFiltered(false);
    }
    m_listDate = DateT->date();
    SetDateParams(m_listDate);
    DBGrid2->setDataset(SelectedQuery());
    // the other views are read when they are first shown
    ui::RunAction([&] { DataModule6->Smena1->open(); });
    // the list has the keys (Ins, Enter, Del, F5): it starts with the focus
    DBGrid2->setFocus();
}

void TForm1::DateTChange() {
    ui::WaitCursor wait;
    const QDate date = DateT->date();
    // The parameters change before the read. If the read fails, the failure branch sets them back
    // together with the date box, so the lists, their parameters and the box all keep the old day.
    SetDateParams(date);
    const bool read = ui::RunAction([&] { db::ReopenTogether(ShiftQueries()); }, [&] {
        // the lists keep the day they show, and so does the date box
        SetDateParams(m_listDate);
        {
            // The signal blocker makes setting the old day back raise no dateChanged.
            const QSignalBlocker block(DateT);
            DateT->setDate(m_listDate);
        }
        wait.restore();
    });
    // m_listDate changes only after a successful read; ShowDay relies on the date box being
    // reverted to detect a failure.
    if (!read) return;
    m_listDate = date;
    // The day-off box follows the calendar for the new day, replacing any manual tick made for the
    // previous one.
    CBox1->setChecked(CalendarDayOff(date));
    DBGrid2->setFocus();
}

void TForm1::Button8Click() {
    ui::WaitCursor wait;
    ui::RunAction([&] {
        // ReopenTogether reads all four views, and a failed read keeps what they show.
        db::ReopenTogether(ShiftQueries());  // a failed read keeps what the lists show
    }, [&] { wait.restore(); });
}

void TForm1::RadioButtonClick(int no) {
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    // Exactly the chosen button gets the green style; the other three are cleared.
    for (int i = 0; i < 4; ++i) SetShiftStyle(buttons[i], i + 1 == no);
    SmenaNo = no;
    DBGrid2->setDataset(SelectedQuery());
    // a view not read since the date was set shows its entries now, not an empty list
    if (!SelectedQuery()->isOpen()) {
        ui::RunAction([&] { SelectedQuery()->open(); });
    }
}

void TForm1::CBox1Click() {
    CBox1->setStyleSheet(CBox1->isChecked()
                             ? QStringLiteral("QCheckBox { background-color: rgb(255,0,0); font-weight: bold; }")
                             : QString());
}

void TForm1::DBGrid2DblClick() {
    // accepting writes the status alone: the warehouse's and the administrators' right
    if (UserRole != app::Role::Warehouse && UserRole != app::Role::Administrators) return;
    CurSmena = SelectedQuery();
    // Does nothing on a closed or empty view.
    if (!CurSmena->isOpen() || CurSmena->isEmpty()) return;
    db::Command updtOK(DataModule6->ADO_DB, journal::Sql().setStatus);
    // The new status comes from journal::ToggledStatus applied to the row's current value, so each
    // double click flips it.
    updtOK.setParam(QStringLiteral("ok"), journal::ToggledStatus(CurSmena->field(QStringLiteral("ok")).asString()));
    updtOK.setParam(QStringLiteral("id"), CurSmena->field(QStringLiteral("id")).asInt64());
    // The row position is saved before the reopen and restored afterwards, also when the update or
    // the read failed.
    const int recNo = CurSmena->recNo();
    ui::RunAction([&] {
        updtOK.execute();
        CurSmena->reopen();
    });
    CurSmena->setRecNo(recNo);
}

namespace {
// The id of the entry the selected view's current row shows; 0 without one.
qint64 CurrentEntryId(db::Dataset* q) {
    // A closed or empty view, or a row with a null id, gives 0, which the callers treat as no
    // entry.
    if (!q->isOpen() || q->isEmpty() || q->field(QStringLiteral("id")).isNull()) return 0;
    return q->field(QStringLiteral("id")).asInt64();
}
}  // namespace

void TForm1::EntryExplainClick() {
    if (const qint64 id = CurrentEntryId(SelectedQuery())) ExplainWindow(this)->OpenForEntry(id);
}

void TForm1::EntryHistoryClick() {
    if (const qint64 id = CurrentEntryId(SelectedQuery())) Form43->OpenForEntry(id);
}

namespace {
// The entry the delete question names: the worker, the product, the operation and the quantity.
QString EntryLabel(const db::Dataset& q) {
    // Empty name, product and operation texts are left out. For example, fio "Иванов И.И.", an
    // empty marka, vid "Сборка" and kol_vo 5 give "Иванов И.И., Сборка, кол-во " followed by the
    // cell text of 5.
    QStringList parts;
    for (const char* f : {"fio", "marka", "vid"}) {
        const QString t = q.field(QString::fromLatin1(f)).asString().trimmed();
        if (!t.isEmpty()) parts << t;
    }
    if (!q.field(QStringLiteral("kol_vo")).isNull())
        parts << QStringLiteral("кол-во ") + ui::CellText(q.field(QStringLiteral("kol_vo")));
    return parts.join(QStringLiteral(", "));
}
}  // namespace

namespace {
// The brigade order whose member's share the current row is, if any.
std::optional<qint64> BrigadeOfRow(const db::Dataset& q) {
    std::optional<qint64> order;
    // The database is asked only for rows whose o_id is db::kTeamHelper. If the lookup fails, the
    // result stays empty and the row is treated as an ordinary entry.
    if (q.field(QStringLiteral("o_id")).asInt64() == db::kTeamHelper)
        ui::RunAction([&] { order = journal::BrigadeOfEntry(DataModule6->ADO_DB, q.field(QStringLiteral("id")).asInt64()); });
    return order;
}
}  // namespace

// Records the view the new order belongs to, so that the journal knows which list it touches.
void TForm1::BrigadeButtonClick() {
    CurSmena = SelectedQuery();
    TForm48::Start s;
    s.date = DateT->date();
    s.smena = SmenaNo;
    Form48->NewOrder(s);
}

void TForm1::Button3Click() {
    db::Dataset* q = SelectedQuery();
    // Does nothing on a closed or empty view, or on a row without an id.
    if (!q->isOpen() || q->isEmpty() || q->field(QStringLiteral("id")).isNull()) return;
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    // a brigade member's share goes only with its whole order: the shares add up to the brigade's amount
    if (const std::optional<qint64> order = BrigadeOfRow(*q)) {
        const int answer = app::ShowMessage(QStringLiteral("Запись — доля бригадного наряда №%1. Удалить весь наряд с долями "
                                                           "всех его работников?").arg(*order),
                                            QStringLiteral("Удаление"), app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);
        // The list is reread and the row restored whatever the answer; only Да deletes the whole
        // order and shows the status line.
        const int recNo = q->recNo();
        ui::RunAction([&] {
            if (answer == app::IDYES) journal::DeleteBrigade(DataModule6->ADO_DB, *order);
            q->reopen();
        });
        q->setRecNo(recNo);
        if (answer == app::IDYES) ShowStatus(QStringLiteral("Бригадный наряд удалён"));
        return;
    }
    // The question names the entry through EntryLabel; Нет is the default button, so Enter alone
    // deletes nothing.
    const int answer = app::ShowMessage(QStringLiteral("Удалить запись?\n\n") + EntryLabel(*q), QStringLiteral("Удаление"),
                                        app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);
    const int recNo = q->recNo();
    ui::RunAction([&] {
        if (answer == app::IDYES) journal::DeleteEntry(DataModule6->ADO_DB, id);
        q->reopen();
    });
    q->setRecNo(recNo);
    if (answer == app::IDYES) ShowStatus(QStringLiteral("Запись удалена"));
}

void TForm1::Button4Click() { close(); }

// Sets the owner that later windows are built under; it is cleared again in the destructor.
void TForm1::CreateWindows() {
    // the other windows are built when they are first used (ui::LazyWindow), as children of the journal
    ui::SetWindowOwner(this);
}

void TForm1::Button5Click() { Form25->OpenFor(DateT->date()); }

void TForm1::Button6Click() { OpenPay(journal::PayRole::Painting); }

void TForm1::Button7Click() { OpenPay(journal::PayRole::Auxiliary); }

// The pay window gets the journal's date and view. After it returns, the selected view is
// refreshed in place if it is open, keeping the current row.
void TForm1::OpenPay(journal::PayRole role) {
    Form33->OpenFor(role, DateT->date(), SmenaNo);
    // the pay entry written there belongs to the selected view
    CurSmena = SelectedQuery();
    if (!CurSmena->isOpen()) return;
    ui::RunAction([&] { TForm11::RefreshKeepingRow(CurSmena); });
}

// CurSmena is set before the editor opens so that the editor works on the selected view.
void TForm1::Button1Click() {
    CurSmena = SelectedQuery();
    Form11->NewEntry(DateT->date());
}

void TForm1::Button2Click() {
    CurSmena = SelectedQuery();
    if (!CurSmena->isOpen() || CurSmena->isEmpty()) return;
    const int recNo = CurSmena->recNo();
    const qint64 oId = CurSmena->field(QStringLiteral("o_id")).asInt64();
    // a brigade member's share opens its order
    if (const std::optional<qint64> order = BrigadeOfRow(*CurSmena)) {
        // In copy mode a brigade member's share does nothing: Копия opens no order, and only the
        // row position is restored.
        if (!m_copying) Form48->OpenOrder(*order);
        CurSmena->setRecNo(recNo);
        return;
    }
    // pay entries (team, painting, auxiliary worker, hanging) are not opened here: the editor would
    // price them as a piece-rate operation
    if (db::IsOneOf(oId, db::kPayOperations)) return;
    // The editor gets the current row and whether it is a copy; the row position is restored after
    // it returns.
    Form11->EditEntry(*CurSmena, m_copying);
    CurSmena->setRecNo(recNo);
}

void TForm1::N21Click() {
    // Button2Click reads the flag during the call; it is cleared right after, so a later Изменить
    // edits again.
    m_copying = true;
    Button2Click();
    m_copying = false;
}

bool TForm1::ShowDay(const QDate& date, int view) {
    // DateTChange puts the box back on the old day when the read fails, which the comparison below
    // detects.
    DateT->setDate(date);
    DateTChange();
    if (DateT->date() != date) return false;  // the day could not be read; the journal said why
    // A view outside 1..4 opens the first one; for example, 0 or 5 gives view 1.
    const int no = view >= 1 && view <= 4 ? view : 1;
    QRadioButton* views[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    views[no - 1]->setChecked(true);
    // Called directly as well, because checking a button that is already checked emits no toggled
    // and would skip the refresh.
    RadioButtonClick(no);
    return true;
}

bool TForm1::EditEntry(qint64 entryId) {
    db::Dataset* q = SelectedQuery();
    // locate makes the entry the current row, which Button2Click then opens. The result is false
    // when the view is closed or the id is not in it.
    if (!q->isOpen() || !q->locate(QStringLiteral("id"), entryId)) return false;
    Button2Click();
    return true;
}

bool TForm1::DayOff() const { return CBox1->isChecked(); }

// The shown day follows the box, including a manual change; any other day follows the calendar.
bool TForm1::WorkDayOff(const QDate& date) const { return date == m_listDate ? DayOff() : CalendarDayOff(date); }

bool CalendarDayOff(const QDate& date) {
    try {
        // When the database cannot answer, the result falls back to the kind of weekday that
        // journal::WeekendKind gives for the date.
        return journal::IsDayOff(DataModule6->ADO_DB, date);
    } catch (const db::DbError&) {
        return journal::IsDayOffKind(journal::WeekendKind(date));
    }
}

void TForm1::ShowPerson(const QString& login) {
    m_person = login;
    // ApplyRole, which runs after this during sign-in, rebuilds the title with the role added.
    setWindowTitle(QStringLiteral("Табель — ") + login);
}

namespace {
// The role as the title names it.
QString RoleWord(app::Role role) {
    switch (role) {
    case app::Role::Administrators: return QStringLiteral("администраторы");
    case app::Role::Foremen: return QStringLiteral("мастера");
    case app::Role::Planners: return QStringLiteral("плановики");
    case app::Role::Warehouse: return QStringLiteral("склад");
    default: return QString();
    }
}
}  // namespace

// Controls the Табель menu through its menu action; ApplyRole turns it off again for planners,
// foremen and the warehouse.
void TForm1::AllowAdministration(bool on) { N11->setEnabled(on); }

void TForm1::ApplyRole(app::Role role) {
    // Only turns controls off. Nothing in the switch turns anything back on, so a later call with
    // a wider role does not restore what an earlier call disabled.
    const auto disable = [](std::initializer_list<QObject*> controls) {
        for (QObject* o : controls) {
            if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(false);
            else if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(false);
        }
    };
    UserRole = role;
    // the title names the person and the role; the settings kept are the person's, or the role's
    // when everyone of a role signs in with its word
    QString title = QStringLiteral("Табель");
    if (!m_person.isEmpty()) title += QStringLiteral(" — ") + m_person;
    // Administrators, foremen, planners and the warehouse are named in brackets; any other role
    // adds nothing. For example, "Табель — ivanov (склад)".
    if (!RoleWord(role).isEmpty()) title += QStringLiteral(" (") + RoleWord(role) + QLatin1Char(')');
    setWindowTitle(title);
    // Kept settings are the person's under personal accounts; otherwise they are the role's, which
    // is empty for a role RoleWord does not name.
    ui::SetSettingsUser(m_person.isEmpty() ? RoleWord(role) : m_person);
    // the hours list and the pay of painting and of a team write pay entries, hour records and sheet days:
    // foremen and administrators only, as the server grants
    switch (role) {
    case app::Role::Planners:
        // Planners keep only viewing and the menus the switch leaves on: the list, the date and
        // the views themselves are turned off.
        disable({Button1, Button2, Button3, RadioButton1, RadioButton2, RadioButton3, RadioButton4, CBox1, Button8,
                 DBGrid2, N2, N11, DateT, Button5, Button6, Button7});
        break;
    case app::Role::Foremen:
        disable({Button2, Button3, N2, N11});
        break;
    case app::Role::Warehouse:
        disable({Button1, Button2, Button3, N2, N11, Button5, Button6, Button7});
        break;
    // Administrators and any other role lose nothing in the switch.
    default:
        break;
    }
    // the month's check and closing and the change history are the administrators'
    if (role != app::Role::Administrators) disable({NMonth, EntryHistoryItem});
    // "Копия" belongs to "Добавить"
    N21->setEnabled(Button1->isEnabled());
    // a brigade order writes entries and sheet days as the team's pay does
    BrigadeButton->setEnabled(Button7->isEnabled());
}
