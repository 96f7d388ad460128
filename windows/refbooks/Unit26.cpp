// The nomenclature groups list: the reference book of groups and the group picker of the hours dialog.
#include "windows/refbooks/Unit26.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "core/refbooks/NomGroups.h"
#include "windows/refbooks/Unit29.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The one Form26 window, set by the constructor and cleared by the destructor only while it still
// points here.
ui::LazyWindow<TForm26> Form26;

namespace {
// The picker hides the "Не используется" column, so it uses the narrower width. The reference
// width fits both columns, 407 + 125.
constexpr int kReferenceWidth = 585;
constexpr int kPickerWidth = 460;
constexpr int kHeight = 460;
// Index of the "Не используется" column in the list built by the constructor.
constexpr int kExclColumn = 1;
// Reuses the existing group card or creates one under this window's parent, not under the list
// itself.
TForm29* Card(QWidget* owner) { return Form29 ? Form29 : new TForm29(owner->parentWidget()); }
}  // namespace

TForm26::TForm26(QWidget* parent) : ui::RefListWindow(parent) {
    Form26 = this;
    setWindowTitle(QStringLiteral("Номенклатура (26)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    item = new db::Dataset(DataModule6->ADO_DB, this);
    // The dataset belongs to this window and is opened for each showing and closed after it.
    item->setSql(refbooks::GroupsListSql());

    DBGrid1 = new ui::DbGrid(this);
    QList<ui::GridColumn> cols{
        ui::Column(QStringLiteral("s_caption"), QStringLiteral("Наименование"), 407),
        ui::Column(QStringLiteral("s_excl"), QStringLiteral("Не используется"), 125, Qt::AlignCenter),
    };
    for (ui::GridColumn& c : cols) c.boldTitle = false;
    DBGrid1->setColumns(cols);
    DBGrid1->setDataset(item);
    // A double click and "Изменить" both lead to DBGrid1DblClick, which either picks or edits
    // depending on Tag.
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm26::DBGrid1DblClick);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = NewButton(QStringLiteral("Удалить"));
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Поиск"));
    Button2 = NewButton(QStringLiteral("Добавить"));
    Button3 = NewButton(QStringLiteral("Изменить"));
    Button4 = NewButton(QStringLiteral("Выход"));
    Button3->setDefault(true);
    bottom->addWidget(Button1);
    bottom->addWidget(Edit1, 1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addSpacing(8);
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm26::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm26::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm26::DBGrid1DblClick);
    connect(Button4, &QPushButton::clicked, this, &TForm26::Button4Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm26::Edit1Change);
    InstallSearch(Edit1, true);
    setFixedSize(kReferenceWidth, kHeight);
}

TForm26::~TForm26() {
    if (Form26 == this) Form26 = nullptr;
}

void TForm26::FormActivate() { Edit1->setFocus(); }

// Button3 is renamed back and the add and delete buttons are re-enabled here, because the picker
// changes all three.
void TForm26::OpenReference() {
    Tag = 0;
    item->open();
    Edit1Change();  // the search text left from the last showing still applies
    Button3->setText(QStringLiteral("Изменить"));
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    ui::ShowModal(this);
    item->close();
}

// Picked values are reset first, so a cancelled or empty pick answers false with PickedId 0.
bool TForm26::OpenPicker() {
    Tag = 24;
    PickedId = 0;
    PickedName.clear();
    item->open();
    Edit1->clear();  // as every picker, it starts without a search
    Button3->setText(QStringLiteral("Выбрать"));
    // Only groups not marked excluded can be picked.
    item->setFilter(QStringLiteral("b_excluded=0"));
    item->setFiltered(true);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    DBGrid1->gridModel()->column(kExclColumn).visible = false;
    DBGrid1->applyColumnLayout();
    setFixedSize(kPickerWidth, kHeight);
    // An accepted dialog without a picked id still counts as nothing chosen.
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedId != 0;
    // back to the reference book's shape
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    // Everything the picker changed is undone except Button3's caption, which OpenReference sets
    // again.
    item->close();
    DBGrid1->gridModel()->column(kExclColumn).visible = true;
    DBGrid1->applyColumnLayout();
    setFixedSize(kReferenceWidth, kHeight);
    item->setFiltered(false);
    return chosen;
}

// A text made only of blanks gives an empty filter, which ApplySearch takes as no search.
void TForm26::Edit1Change() {
    // blanks only: no search
    ApplySearch(db::SearchText(Edit1->text()).isEmpty() ? QString() : refbooks::GroupsSearchFilter(Edit1->text()));
}

// The card is set up for adding; the list is re-read only when the card was accepted, and the
// cursor goes back to the old record number either way.
void TForm26::Button2Click() {
    const int recNo = item->recNo();
    TForm29* card = Card(this);
    card->Edit1->clear();
    card->Tag = 1;
    card->GroupId = 0;
    if (ui::ShowModal(card) == QDialog::Accepted) item->reopen();
    ReturnToRow(recNo);
}

void TForm26::DBGrid1DblClick() {
    if (!HasRow()) return;
    const int recNo = item->recNo();
    // In picker mode the current group's id and caption are handed back and the dialog closes; no
    // card opens.
    if (Tag == 24) {
        PickedId = item->field(QStringLiteral("id")).asInt64();
        PickedName = item->field(QStringLiteral("s_caption")).asString();
        accept();
        return;
    }
    TForm29* card = Card(this);
    card->Tag = 2;
    card->GroupId = item->field(QStringLiteral("id")).asInt64();
    // The caption is trimmed before it reaches the card, so the card's save compares and stores
    // the trimmed name.
    card->Edit1->setText(item->field(QStringLiteral("s_caption")).asString().trimmed());
    card->CheckBox1->setChecked(item->field(QStringLiteral("b_excluded")).asInt64() != 0);
    if (ui::ShowModal(card) == QDialog::Accepted) item->reopen();
    ReturnToRow(recNo);
}

// Usage is counted first. If counting fails, checked is false, so nothing is asked and nothing is
// deleted.
void TForm26::Button1Click() {
    if (!HasRow()) return;
    const qint64 id = item->field(QStringLiteral("id")).asInt64();
    db::Connection& conn = DataModule6->ADO_DB;
    QString inUse;
    const bool checked = ui::RunAction([&] { inUse = refbooks::GroupInUseMessage(refbooks::CountGroupUsage(conn, id)); });
    // A non-empty message means the group is in use; it is shown and the list is left as it is.
    if (checked && !inUse.isEmpty()) {
        app::ShowMessage(inUse, QStringLiteral("Удаление"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    if (checked && ui::AskDelete(QStringLiteral("Удалить позицию из списка?")))
        ui::RunAction([&] { refbooks::DeleteUnusedGroup(conn, id); });  // refused when put to use since the check
    // The list is re-read after a declined or failed delete as well, keeping the cursor on the
    // same row.
    ReopenKeepingRow();
}

void TForm26::Button4Click() { reject(); }
