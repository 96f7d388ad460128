// The price list: operations with their smallest norm price, the way to the operation dialog and the
// norm editor, the price list in a workbook, and the operation pick of the shift entry editor.
#include "windows/refbooks/Unit4.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Prices.h"
#include "windows/refbooks/Unit10.h"
#include "windows/refbooks/Unit22.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/ListModes.h"
#include "windows/ui/Modal.h"
#include "windows/ui/SearchKeys.h"
#include "windows/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TForm4* Form4 = nullptr;

namespace {
TForm10* OperDialog(QWidget* owner) { return Form10 ? Form10 : new TForm10(owner->parentWidget()); }
TForm22* NormEditor(QWidget* owner) { return Form22 ? Form22 : new TForm22(owner->parentWidget()); }
}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    Form4 = this;
    setWindowTitle(QStringLiteral("Цены (4)"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    DBGrid1 = new ui::DbGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns({
        ui::Column(QStringLiteral("MARKA"), QStringLiteral("Марка"), 180),
        ui::Column(QStringLiteral("s_caption"), QStringLiteral("Ном. гр. "), 160),
        ui::Column(QStringLiteral("VID"), QStringLiteral("Опреция"), 200),
        ui::Column(QStringLiteral("cena"), QStringLiteral("Цена (min)"), 90, right),
        ui::Column(QStringLiteral("nmn"), QStringLiteral("Вид"), 130),
        ui::Column(QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 95, right),
        ui::Column(QStringLiteral("id"), QStringLiteral("id"), 40, right, false),
        ui::Column(QStringLiteral("i_id"), QStringLiteral("i_id"), 40, right, false),
        ui::Column(QStringLiteral("oper_vid"), QStringLiteral("oper_vid"), 40, right, false),
    });
    connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this, &TForm4::DBGrid1DblClick);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    Button5 = new QPushButton(QStringLiteral("Excel"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Цены"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Поиск по марке"));
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Button5, Button4}) b->setAutoDefault(false);
    Button1->setDefault(true);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addSpacing(16);
    bottom->addWidget(Button5);
    bottom->addSpacing(16);
    bottom->addWidget(CheckBox1);
    bottom->addSpacing(16);
    bottom->addWidget(Edit1, 1);
    bottom->addSpacing(16);
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button5, &QPushButton::clicked, this, &TForm4::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes the window too
    connect(Edit1, &QLineEdit::textChanged, this, &TForm4::Edit1Change);
    // Up and Down move the list; the caret keys do nothing in the box, typing and Backspace work
    ui::InstallSearchKeys(Edit1, [this] { return Oper(); }, true);

    DBGrid1->setDataset(Oper());
    setFixedSize(900, 540);
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

db::Dataset* TForm4::Oper() const { return DataModule6 ? DataModule6->Oper : nullptr; }

void TForm4::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

void TForm4::FormActivate() {
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm4::ClearPick() {
    PickedProductId = PickedOperId = 0;
    PickedKind = 0;
    PickedPrice = PickedBasePrice = 0;
    PickedText.clear();
}

void TForm4::OpenFromMenu() {
    Tag = 0;
    Oper()->reopen();  // the pick may have left it open on older prices
    ui::SetReferenceMode(Button1, Button2, Button3);
    DBGrid1->setDataset(Oper());
    ui::ShowModal(this);
    Oper()->close();
}

bool TForm4::OpenPicker(qint64 operId) {
    Tag = 1;
    ClearPick();
    db::Dataset* q = Oper();
    q->reopen();  // the prices as they are now: the pick hands one on into an entry
    Edit1->setEnabled(true);
    Edit1->clear();
    Edit1Change();  // an empty box shows every operation
    if (operId == 0 || !q->locate(QStringLiteral("id"), operId)) q->first();
    ui::SetPickMode(Button1, Button2, Button3);
    DBGrid1->setDataset(q);
    const bool chosen = ui::ShowModal(this) == QDialog::Accepted && PickedOperId != 0;
    Button2->setDefault(false);
    q->setFiltered(false);
    if (chosen) q->locate(QStringLiteral("id"), PickedOperId);
    else ClearPick();
    return chosen;
}

void TForm4::Edit1Change() {
    db::Dataset* q = Oper();
    const QString filter = refbooks::PriceSearchFilter(Edit1->text());
    if (filter.isEmpty()) {
        q->setFiltered(false);
        return;
    }
    q->setFilter(filter);
    q->setFiltered(true);
}

void TForm4::DBGrid1DblClick() {
    db::Dataset* q = Oper();
    if (!CheckBox1->isChecked() || Tag == 1) {
        Button2Click();
        return;
    }
    if (!q->isOpen() || q->isEmpty()) return;
    TForm22* editor = NormEditor(this);
    try {
        editor->OpenFor(q->field(QStringLiteral("id")).asInt64());
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    ui::ShowModal(editor);
}

void TForm4::Button1Click() {
    TForm10* dlg = OperDialog(this);
    dlg->Edit1->clear();
    dlg->Edit2->clear();
    dlg->ComboBox1->setCurrentIndex(0);
    dlg->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    dlg->Tag = 1;
    dlg->KindId = dlg->ProductId = dlg->OperId = 0;
    ui::ShowModal(dlg);
}

void TForm4::Button2Click() {
    db::Dataset* q = Oper();
    if (!q->isOpen() || q->isEmpty()) return;
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    if (refbooks::IsLockedReserved(id)) return;
    const int naimen = q->field(QStringLiteral("NAIMEN")).asInteger();
    if (Tag == 1) {
        // an operation not priced yet would put an entry at 0 roubles into the payroll
        if (q->field(QStringLiteral("cena")).asFloat() <= 0 &&
            app::ShowMessage(QStringLiteral("Цена операции не задана (0 р.). Выбрать её?"), QStringLiteral("Цены"),
                             app::MB_YESNO | app::MB_ICONEXCLAMATION) != app::IDYES)
            return;
        // the operation pick: the price with the journal's day-off and shift factors
        const bool dayOff = Form1 && Form1->CBox1->isChecked();
        const int smenaNo = Form1 ? Form1->SmenaNo : 1;
        PickedProductId = q->field(QStringLiteral("i_id")).asInt64();
        PickedOperId = id;
        PickedKind = naimen;
        PickedBasePrice = q->field(QStringLiteral("cena")).asFloat();
        PickedPrice = refbooks::PickPrice(PickedBasePrice, dayOff, smenaNo);
        PickedText = refbooks::OperationText(q->field(QStringLiteral("MARKA")).asString(),
                                             q->field(QStringLiteral("VID")).asString(), naimen);
        accept();
        return;
    }
    TForm10* dlg = OperDialog(this);
    dlg->setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    dlg->Tag = 2;
    dlg->Edit1->setText(q->field(QStringLiteral("MARKA")).asString().trimmed());
    dlg->Edit2->setText(q->field(QStringLiteral("VID")).asString().trimmed());
    dlg->ComboBox1->setCurrentIndex(naimen == 0 ? 0 : 1);
    dlg->ProductId = q->field(QStringLiteral("i_id")).asInt64();
    dlg->KindId = q->field(QStringLiteral("oper_vid")).asInt64();
    dlg->OperId = id;
    ui::ShowModal(dlg);
}

void TForm4::Button3Click() {
    db::Dataset* q = Oper();
    if (!q->isOpen() || q->isEmpty()) return;
    const qint64 id = q->field(QStringLiteral("id")).asInt64();
    if (refbooks::IsUndeletableReserved(id)) return;
    if (app::ShowMessage(QStringLiteral("Удалить операцию?"), QStringLiteral("Удаление"),
                         app::MB_YESNO | app::MB_ICONQUESTION) != app::IDYES)
        return;
    try {
        if (refbooks::DeleteOperation(DataModule6->ADO_DB, id) == refbooks::OperDeletion::HasEntries)
            app::ShowMessage(QStringLiteral("По этой операции есть записи в журнале смен, её нельзя удалить."),
                             QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        q->reopen();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
    }
}

void TForm4::Button5Click() {
    ui::WaitCursor wait;  // back to the arrow however the export ends
    try {
        refbooks::ExportPriceList(DataModule6->ADO_DB, excel::ModuleExcel());
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
    }
}
