// The hours dialog: adds or changes one maintenance or average-piecework hour record.
#include "windows/journal/Unit24.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "core/journal/Statements.h"
#include "db/Dataset.h"
#include "windows/refbooks/Unit26.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DigitsOnly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

ui::LazyWindow<TForm24> Form24;

// Only the widgets are built here; Tag, Date, Holiday, RecordId, Original and the picked ids are
// set by the hours list before each showing.
TForm24::TForm24(QWidget* parent) : QDialog(parent) {
    Form24 = this;
    setWindowTitle(QStringLiteral("Хоз. работы/среднесдельная (24)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    auto* g = new QGridLayout(GroupBox1);
    // Read-only boxes take focus only by click, so Tab moves past them to the editable ones.
    const auto readOnly = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    Edit1 = readOnly();
    Edit2 = readOnly();
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Button4 = new QPushButton(QStringLiteral("..."), this);
    // The pick buttons are not auto-default, so Enter in the dialog goes to the default Записать
    // button and not to a picker.
    for (QPushButton* b : {Button3, Button4}) {
        b->setFixedWidth(30);
        b->setAutoDefault(false);
    }
    g->addWidget(new QLabel(QStringLiteral("ФИО"), this), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 6);
    g->addWidget(Button3, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("Номенклатура"), this), 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 6);
    g->addWidget(Button4, 1, 7);

    cb_type_work = new QComboBox(this);
    cb_type_work->setMinimumWidth(200);
    Edit6 = new QLineEdit(this);
    ui::MakeDigitsOnly(Edit6);
    Edit6->setMaxLength(2);  // one record holds at most 24 hours
    Edit6->setFixedWidth(40);
    DBEdit1 = readOnly();
    DBEdit2 = readOnly();
    for (QLineEdit* e : {Edit6, DBEdit1, DBEdit2}) e->setAlignment(Qt::AlignRight);
    DBEdit1->setFixedWidth(80);
    DBEdit2->setFixedWidth(90);
    CBox1 = new QCheckBox(QStringLiteral("Ночные"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(cb_type_work, 1);
    row->addSpacing(8);
    row->addWidget(Edit6);
    row->addWidget(new QLabel(QStringLiteral("ч.    Цена"), this));
    row->addWidget(DBEdit1);
    row->addWidget(new QLabel(QStringLiteral("р.    Сумма"), this));
    row->addWidget(DBEdit2);
    row->addSpacing(8);
    row->addWidget(CBox1);
    g->addWidget(new QLabel(QStringLiteral("Работа"), this), 2, 0);
    g->addLayout(row, 2, 1, 1, 7);
    root->addWidget(GroupBox1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button6 = new QPushButton(QStringLiteral("Выход"), this);
    Button1->setDefault(true);
    Button6->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button6);
    root->addLayout(bottom);

    // The kinds query is opened and closed by the list around each showing; every reset of the
    // dataset refills the kind box through LoadKinds.
    type_work = new db::Dataset(DataModule6->ADO_DB, this);
    type_work->setSql(journal::Sql().hourKinds);
    type_work->setParam(QStringLiteral("cnt"), 0);
    connect(type_work, &db::Dataset::reset, this, &TForm24::LoadKinds);

    connect(Button3, &QPushButton::clicked, this, &TForm24::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm24::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TForm24::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    // the sum follows the hours, the kind and the night box as they change
    connect(Edit6, &QLineEdit::textChanged, this, &TForm24::Edit6Exit);
    // A change of kind or of the night box recomputes the price and sum just as typing hours does.
    connect(cb_type_work, &QComboBox::currentIndexChanged, this, &TForm24::Edit6Exit);
    connect(CBox1, &QCheckBox::toggled, this, &TForm24::Edit6Exit);
    setFixedSize(sizeHint().expandedTo(QSize(640, 0)));
}

TForm24::~TForm24() {
    if (Form24 == this) Form24 = nullptr;
}

// Keeps the chosen kind's id across a reload and chooses it again afterwards; combo item i is
// record i+1 of type_work, an order that KindRate and Edit6Exit rely on. When the query is closed
// the box stays empty.
void TForm24::LoadKinds() {
    const qint64 kept = Kind();
    // Blocked so that clearing and refilling do not run Edit6Exit on a half-filled box; SetKind
    // then recomputes once.
    const QSignalBlocker block(cb_type_work);
    cb_type_work->clear();
    if (type_work->isOpen())
        for (int n = 1; n <= type_work->recordCount(); ++n)
            cb_type_work->addItem(type_work->fieldAt(n, QStringLiteral("vid")).asString().trimmed(),
                                  type_work->fieldAt(n, QStringLiteral("id")).asInt64());
    SetKind(kept);
}

qint64 TForm24::Kind() const { return cb_type_work->currentIndex() < 0 ? 0 : cb_type_work->currentData().toLongLong(); }

void TForm24::SetKind(qint64 id) {
    // findData gives -1 for an id not in the box, which leaves no kind chosen, so Kind() returns 0
    // and the rate and sum boxes go blank.
    cb_type_work->setCurrentIndex(cb_type_work->findData(id));
    Edit6Exit();
}

// The raw field value is used so the rate is passed on as exact decimal text and not as display
// formatting.
QString TForm24::KindRate() const {
    const int index = cb_type_work->currentIndex();
    if (index < 0 || !type_work->isOpen() || index >= type_work->recordCount()) return {};
    return type_work->fieldAt(index + 1, QStringLiteral("price")).raw().toString();
}

void TForm24::Edit6Exit() {
    const QString rate = KindRate();
    const int index = cb_type_work->currentIndex();
    // The price box shows the field's display text, while the computation below uses the raw text
    // from KindRate.
    DBEdit1->setText(rate.isEmpty() ? QString() : type_work->fieldAt(index + 1, QStringLiteral("price")).displayText());
    // the amount the record will carry: its rate with the day-off and night factors, times the hours
    const QString hours = Edit6->text().trimmed();
    const std::optional<db::Decimal> hourRate = journal::HourRate(rate, Holiday, CBox1->isChecked());
    // Empty hours count as a default Decimal; text that does not parse, or a rate HourRate cannot
    // give, leaves the sum box blank.
    const std::optional<db::Decimal> count = hours.isEmpty() ? db::Decimal() : db::Decimal::Parse(hours);
    DBEdit2->setText(hourRate && count ? (*hourRate * *count).general() : QString());
}

void TForm24::Button3Click() {
    // A cancelled pick returns false and leaves the worker box and WorkerId unchanged.
    if (!Form5->OpenPicker(24)) return;
    Edit1->setText(Form5->PickedFio);
    WorkerId = Form5->PickedId;
}

void TForm24::Button4Click() {
    if (!Form26->OpenPicker()) return;
    Edit2->setText(Form26->PickedName);
    NomId = Form26->PickedId;
}

// The draft carries the hours and the kind's rate as text, exactly as typed and as stored; the
// journal functions check them.
void TForm24::Button1Click() {
    journal::HourDraft d;
    d.workerId = WorkerId;
    d.groupId = NomId;
    d.kind = Kind();
    d.hours = Edit6->text();
    d.kindRate = KindRate();
    d.holiday = Holiday;
    d.night = CBox1->isChecked();
    d.date = Date;
    // refused or failed: nothing was written, the dialog keeps what was typed
    const bool completed = ui::RunAction([&] {
        // In change mode the record as the list showed it travels along, so ChangeHours can
        // compare it with the stored one.
        if (Tag == 0) journal::AddHours(DataModule6->ADO_DB, d);
        else journal::ChangeHours(DataModule6->ADO_DB, RecordId, d, Original);
    });
    if (!completed) return;
    // Accepted only after a completed write, which tells the list to refresh.
    accept();
}
