// The accountant's settings of the accruals file: codes, names, titles and places typed in two tables
// and written whole.
#include "windows/timesheets/Unit45.h"
#include "windows/app/Unit6.h"
#include "db/DbError.h"
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The constructor sets this to the new dialog, and the destructor clears it only while it still
// points at that dialog.
ui::LazyWindow<TForm45> Form45;

namespace {

// The flags lack ItemIsEditable, so the meaning column can be selected but never typed into.
QTableWidgetItem* Fixed(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The default flags of QTableWidgetItem leave the cell editable.
QTableWidgetItem* Editable(const QString& text) { return new QTableWidgetItem(text); }

QTableWidget* Table(QWidget* parent, const QStringList& headings) {
    auto* t = new QTableWidget(0, headings.size(), parent);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The second-to-last column stretches: "Наименование" of four headings, or "Заголовок" of
    // three. The others fit their contents.
    t->horizontalHeader()->setSectionResizeMode(headings.size() - 2, QHeaderView::Stretch);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return t;
}

// A cell without an item reads as empty text.
QString CellText(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// A place typed as a whole number; anything else is refused naming the row.
int Place(const QString& text, const QString& row) {
    bool ok = false;
    // The text is trimmed, so " 3 " gives 3, while "", "3a" or "2.5" fail the conversion and are
    // refused.
    const int v = text.trimmed().toInt(&ok);
    // The throw leaves Typed and reaches RunAction in Save, which shows it with the refusal's
    // caption and writes nothing.
    if (!ok) throw db::Refused(QStringLiteral("%1: порядковый номер должен быть целым числом, а не «%2».").arg(row, text));
    return v;
}

}  // namespace

TForm45::TForm45(QWidget* parent) : QDialog(parent) {
    Form45 = this;
    setWindowTitle(QStringLiteral("Коды начислений для бухгалтерии (45)"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Виды начислений: код и наименование, как их ждёт программа бухгалтерии, и порядок строк работника"), this));
    Kinds = Table(this, {QStringLiteral("Что входит"), QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Порядок")});
    root->addWidget(Kinds, 3);
    root->addWidget(new QLabel(QStringLiteral("Столбцы файла: заголовок и порядок; порядок 0 — столбец не выгружается"), this));
    Columns = Table(this, {QStringLiteral("Что в столбце"), QStringLiteral("Заголовок"), QStringLiteral("Порядок")});
    root->addWidget(Columns, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button2 = new QPushButton(QStringLiteral("Закрыть"), this);
    // Neither button becomes the dialog's default, so Enter does not press Записать or Закрыть.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // A failed save has already shown its own box, so this message appears only after a
        // successful write.
        if (Save())
            app::ShowMessage(QStringLiteral("Записано. Следующий файл начислений выгружается с этими кодами и столбцами."),
                             QStringLiteral("Коды начислений"), app::MB_OK | app::MB_ICONINFORMATION);
    });
    // Closing rejects the dialog, and text typed since the last save is not written.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 560);
}

TForm45::~TForm45() {
    if (Form45 == this) Form45 = nullptr;
}

void TForm45::Open() {
    // The settings are read on each opening, so the tables show what is stored, not what was typed
    // last time.
    ShowSettings();
    ui::ShowModal(this);
}

void TForm45::ShowSettings() {
    timesheets::AccrualSettings s;
    // After a failed read, the tables and m_read stay as they were.
    if (!ui::RunAction([&] { s = timesheets::ReadAccrualSettings(DataModule6->ADO_DB); })) return;
    // The read copy keeps each row's kind or field, which Typed takes from here and never from the
    // table.
    m_read = s;
    Kinds->setRowCount(int(s.kinds.size()));
    for (int i = 0; i < int(s.kinds.size()); ++i) {
        const auto& k = s.kinds[size_t(i)];
        Kinds->setItem(i, 0, Fixed(timesheets::AccrualKindMeaning(k.kind)));
        Kinds->setItem(i, 1, Editable(k.code));
        Kinds->setItem(i, 2, Editable(k.name));
        Kinds->setItem(i, 3, Editable(QString::number(k.position)));
    }
    Columns->setRowCount(int(s.columns.size()));
    for (int i = 0; i < int(s.columns.size()); ++i) {
        const auto& c = s.columns[size_t(i)];
        Columns->setItem(i, 0, Fixed(timesheets::AccrualFieldMeaning(c.field)));
        Columns->setItem(i, 1, Editable(c.title));
        Columns->setItem(i, 2, Editable(QString::number(c.position)));
    }
}

// This starts from the read settings and overwrites only the typed parts. Row i is matched to
// element i, and the loops stop at the shorter of the settings and the table.
timesheets::AccrualSettings TForm45::Typed() const {
    timesheets::AccrualSettings s = m_read;
    for (int i = 0; i < int(s.kinds.size()) && i < Kinds->rowCount(); ++i) {
        auto& k = s.kinds[size_t(i)];
        k.code = CellText(Kinds, i, 1);
        k.name = CellText(Kinds, i, 2);
        k.position = Place(CellText(Kinds, i, 3), QStringLiteral("Вид «%1»").arg(CellText(Kinds, i, 0)));
    }
    for (int i = 0; i < int(s.columns.size()) && i < Columns->rowCount(); ++i) {
        auto& c = s.columns[size_t(i)];
        c.title = CellText(Columns, i, 1);
        c.position = Place(CellText(Columns, i, 2), QStringLiteral("Столбец «%1»").arg(CellText(Columns, i, 0)));
    }
    return s;
}

bool TForm45::Save() {
    // an edit still open in a cell is taken as typed
    if (QWidget* w = focusWidget()) w->clearFocus();
    Kinds->setCurrentItem(nullptr);
    Columns->setCurrentItem(nullptr);
    // Typed runs inside the action, so a place that is not a number is shown as the failure,
    // nothing is written, and the tables keep the typed text.
    if (!ui::RunAction([&] { timesheets::SaveAccrualSettings(DataModule6->ADO_DB, Typed()); })) return false;
    // The tables are read again after the write, so they show what the database now holds.
    ShowSettings();
    return true;
}
