// The products list: the reference book of products and the product picker of the operation dialog.
#include "windows/refbooks/Unit3.h"
#include "windows/ui/Remember.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Filter.h"
#include "core/refbooks/Products.h"
#include "windows/refbooks/Unit7.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The one Form3 window, set by the constructor and cleared by the destructor only while it still
// points here.
ui::LazyWindow<TForm3> Form3;

namespace {
// Reuses the existing product card or creates one under this window's parent.
TForm7* Card(QWidget* owner) { return Form7 ? Form7 : new TForm7(owner->parentWidget()); }

// The verb is put into one refusal text; callers pass "выбрать", "изменить" or "удалить".
void ShowReservedRefusal(const QString& what) {
    app::ShowMessage(QStringLiteral("Это служебное изделие, его нельзя %1.").arg(what), QStringLiteral("Ошибка"),
                     app::MB_OK | app::MB_ICONERROR);
}
}  // namespace

TForm3::TForm3(QWidget* parent) : ui::RefListWindow(parent) {
    Form3 = this;
    setWindowTitle(QStringLiteral("Изделия (3)"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    QList<ui::GridColumn> cols{
        ui::Column(QStringLiteral("marka"), QStringLiteral("Марка изделия"), 315),
        ui::Column(QStringLiteral("nom"), QStringLiteral("Номенклатурная группа"), 170),
        ui::Column(QStringLiteral("massa"), QStringLiteral("Коробки"), 67),
    };
    for (ui::GridColumn& c : cols) c.boldTitle = false;
    DBGrid1->setColumns(cols);
    // A double click goes to Button2Click, which picks in mode 1 and edits otherwise.
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm3::Button2Click);
    root->addWidget(DBGrid1, 1);

    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Поиск по марке"));
    root->addWidget(Edit1);

    auto* bottom = new QHBoxLayout;
    Button1 = NewButton(QStringLiteral("Добавить"));
    Button2 = NewButton(QStringLiteral("Изменить"));
    Button3 = NewButton(QStringLiteral("Удалить"));
    Button4 = NewButton(QStringLiteral("Выход"));
    Button1->setDefault(true);  // in the reference book Enter adds a product
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addStretch();
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
    InstallSearch(Edit1, false);

    // The grid shows the shared Izdel query of DataModule6 rather than a dataset of its own.
    DBGrid1->setDataset(ListRows());
    ui::Resizable(this, 600, 480);
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

// Answers null while DataModule6 does not exist.
db::Dataset* TForm3::ListRows() const { return DataModule6 ? DataModule6->Izdel : nullptr; }

void TForm3::OpenReference() {
    Tag = 0;
    ListRows()->open();
    Edit1Change();  // the search text left from the last showing still applies
    // The search box is enabled again because the picker leaves it disabled.
    Edit1->setEnabled(true);
    EnterReferenceMode(Button1, Button2, Button3);
    ui::ShowModal(this);
    ListRows()->close();
    ListRows()->setFiltered(false);  // the shared query goes back unfiltered; the box keeps the text
}

bool TForm3::OpenPicker() {
    Tag = 1;
    PickedId = 0;
    PickedMarka.clear();
    ListRows()->open();
    // EnterPickMode is given a way to reapply the search, so the filter follows the box while
    // picking.
    EnterPickMode(Button1, Button2, Button3, Edit1, [this] { Edit1Change(); });
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedId != 0;
    // Button2 stops being the default button and the box is disabled again, undoing what the
    // picker mode set.
    Button2->setDefault(false);
    Edit1->setEnabled(false);
    ListRows()->close();
    ListRows()->setFiltered(false);  // the shared query goes back unfiltered; the box keeps the text
    return chosen;
}

void TForm3::FormActivate() { Edit1->setFocus(); }

void TForm3::Edit1Change() {
    // blanks only: no search
    ApplySearch(db::SearchText(Edit1->text()).isEmpty() ? QString() : refbooks::ProductsSearchFilter(Edit1->text()));
}

// The card is prepared for a new product. Its lookup is opened before showing and closed after,
// whatever the result, and the cursor goes back to the old record number.
void TForm3::Button1Click() {
    const int recNo = ListRows()->recNo();
    TForm7* card = Card(this);
    card->Edit1->clear();
    card->Edit2->clear();
    card->setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    card->Tag = 1;
    card->ProductId = 0;
    card->OpenItems();
    ui::ShowModal(card);
    card->CloseItems();
    ReturnToRow(recNo);
}

// The locked-product check comes before both picking and editing; the refusal names the action the
// current mode would take.
void TForm3::Button2Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    if (refbooks::IsLockedProduct(id)) {
        ShowReservedRefusal(Tag == 1 ? QStringLiteral("выбрать") : QStringLiteral("изменить"));
        return;
    }
    const int recNo = q->recNo();
    if (Tag == 1) {
        // The brand is trimmed before it is handed back, as the header promises.
        PickedMarka = q->field(QStringLiteral("marka")).asString().trimmed();
        PickedId = id;
        accept();
        return;
    }
    TForm7* card = Card(this);
    card->setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
    card->Tag = 2;
    card->ProductId = id;
    card->Edit1->setText(q->field(QStringLiteral("marka")).asString().trimmed());
    // the stored number with a point, as the card's key filter would have typed it
    card->Edit2->setText(q->field(QStringLiteral("massa")).displayText().replace(QLocale().decimalPoint(), QStringLiteral(".")).trimmed());
    // The product's id_class_item is passed to the card's lookup.
    card->OpenItems(q->field(QStringLiteral("id_class_item")).asInt64());
    ui::ShowModal(card);
    card->CloseItems();
    ReturnToRow(recNo);
}

void TForm3::Button3Click() {
    if (!HasRow()) return;
    db::Dataset* q = ListRows();
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    // The check for undeletable products differs from the one used for picking and editing.
    if (refbooks::IsUndeletableProduct(id)) {
        ShowReservedRefusal(QStringLiteral("удалить"));
        return;
    }
    db::Connection& conn = DataModule6->ADO_DB;
    const auto ask = &ui::AskDelete;
    ui::RunAction([&] {
        // Entries are counted from a date derived from Today, so tests can move the day.
        const qint64 entries = refbooks::CountProductEntries(conn, id, refbooks::EntriesCheckFrom(Today()));
        const qint64 operations = refbooks::CountProductOperations(conn, id);
        refbooks::ProductDeletion what;
        // A question is asked only about what exists. When there are entries, one answer decides
        // both the entries and the product; otherwise only the product is asked about.
        if (operations > 0) what.operations = ask(QStringLiteral("По изделию есть расценки они будут удалены!!!"));
        if (entries > 0) {
            what.product = what.entries = ask(QStringLiteral(
                "По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? "));
        } else {
            what.product = ask(QStringLiteral("Удалить изделие? "));
        }
        refbooks::DeleteProduct(conn, id, what);
    });
    // The shared query is re-read whether or not anything was deleted.
    q->reopen();
}
