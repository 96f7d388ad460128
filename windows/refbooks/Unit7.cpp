// The product card: adds a product or changes one.
#include "windows/refbooks/Unit7.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "db/Checks.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "db/TypedText.h"
#include "core/refbooks/Products.h"
#include "windows/ui/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QShowEvent>
#include <QVBoxLayout>

// The one shared product card; the constructor stores itself here and the destructor clears it
// only while it still points at this instance, so a newer card is never unregistered by an older
// one.
ui::LazyWindow<TForm7> Form7;

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    Form7 = this;
    setWindowTitle(QStringLiteral("Изделие"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Данные об изделии"), this);
    auto* form = new QFormLayout(group);
    Edit1 = new QLineEdit(group);
    Edit1->setMaxLength(254);
    Edit2 = new QLineEdit(group);
    Edit2->setMaxLength(20);
    // Routing Edit2's events through eventFilter lets the card see each key press before the line
    // edit inserts it.
    Edit2->installEventFilter(this);
    cb_item = new QComboBox(group);
    cb_item->setMaxVisibleItems(15);
    form->addRow(QStringLiteral("Марка"), Edit1);
    form->addRow(QStringLiteral("Расценка"), Edit2);
    form->addRow(QString(), cb_item);
    root->addWidget(group);

    // Only Button1 is wired in this file, to the save; Button2 gets no connection here.
    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Записать"));
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);

    // The group query runs on the application's connection; its "current" parameter is set by
    // OpenItems before each open.
    item = new db::Dataset(DataModule6->ADO_DB, this);
    item->setSql(refbooks::ProductGroupsSql());
    // The width is at least 400 and the height follows the layout; the card cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

TForm7::~TForm7() {
    if (Form7 == this) Form7 = nullptr;
}

void TForm7::OpenItems(qint64 current) {
    // The group shown now is remembered before the box is refilled; when the box shows none, the
    // previous memory is kept, so a new product after a changed one without a group still gets the
    // last real group.
    if (GroupKey() != 0) m_lastGroup = GroupKey();
    // a product being changed shows its own group, or none: the group shown last is no guess for it
    const qint64 key = Tag == 1 && current == 0 ? m_lastGroup : current;
    // The query is closed first so that the new "current" parameter takes effect on the open
    // below.
    item->close();
    item->setParam(QStringLiteral("current"), current);
    item->open();
    cb_item->clear();
    // Rows are numbered from 1 through recordCount; each item carries the group id as its data,
    // which SetGroupKey and GroupKey look up.
    for (int r = 1; r <= item->recordCount(); ++r)
        cb_item->addItem(item->fieldAt(r, QStringLiteral("s_caption")).asString(), item->fieldAt(r, QStringLiteral("id")).asInt64());
    // This runs after the fill, so the key is searched among the freshly listed groups.
    SetGroupKey(key);
}

void TForm7::CloseItems() { item->close(); }

// Both id 0 and an id not in the box give index -1, which leaves the box with no selection.
void TForm7::SetGroupKey(qint64 id) { cb_item->setCurrentIndex(id == 0 ? -1 : cb_item->findData(id)); }

// 0 means "no group"; Button1Click treats it as an unfilled field.
qint64 TForm7::GroupKey() const { return cb_item->currentIndex() < 0 ? 0 : cb_item->currentData().toLongLong(); }

void TForm7::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows started by the program move the focus; shows the window system reports as
    // spontaneous leave it where it was.
    if (!e->spontaneous()) FormActivate();
}

void TForm7::FormActivate() { Edit1->setFocus(); }

bool TForm7::eventFilter(QObject* obj, QEvent* e) {
    // "Расценка" takes digits and one kind of separator, the point; editing keys work as usual
    if (obj == Edit2 && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const QString typed = ke->text();
        // A single printable character without Ctrl goes through the rate filter; Ctrl shortcuts,
        // multi-character text and non-printing keys such as Backspace pass on unchanged.
        const bool printable = typed.size() == 1 && typed.at(0).isPrint() && !(ke->modifiers() & Qt::ControlModifier);
        if (printable) {
            const QString put = refbooks::FilterRateChar(typed);
            if (!put.isEmpty()) Edit2->insert(put);
            // The press is consumed even when the filter returns nothing, so a rejected character
            // never reaches the box.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TForm7::Button1Click() {
    const QString brand = Edit1->text().trimmed();
    const QString rateText = Edit2->text().trimmed();
    const qint64 group = GroupKey();
    // The texts are trimmed first, so a field holding only spaces counts as empty.
    if (brand.isEmpty() || rateText.isEmpty() || group == 0) {
        app::ShowMessage(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    if (const QString bad = db::TypedTextError(QStringLiteral("Марка"), brand); !bad.isEmpty()) {
        app::ShowMessage(bad, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // An empty result means the rate text is not a number; the parsed value goes to the add or
    // change as text.
    const std::optional<QString> rate = refbooks::ParseRate(rateText);
    if (!rate) {
        app::ShowMessage(QStringLiteral("Расценка должна быть числом, например 12.5!"), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    const bool saved = ui::RunAction([&] {
        // The duplicate check runs inside the same action ahead of the write, so a refusal stops
        // the add or change; a new product (Tag 1) excludes id 0 and so counts every product with
        // that brand, while a changed one excludes its own id and may keep its brand.
        db::RefuseIfExists(DataModule6->ADO_DB, refbooks::BrandCountSql(),
                           refbooks::BrandCountParams(brand, Tag == 1 ? 0 : ProductId),
                           QStringLiteral("Такая марка изделия уже заведена!"));
        if (Tag == 1) refbooks::AddProduct(DataModule6->ADO_DB, brand, *rate, group);
        else refbooks::ChangeProduct(DataModule6->ADO_DB, ProductId, brand, *rate, group);
    });
    if (!saved) return;  // the card stays open with what was typed
    accept();  // written: a failing re-read of the list below must not look like a failed save
    // The reread has its own action, run after the card has closed, so its failure is reported on
    // its own.
    ui::RunAction([] { DataModule6->Izdel->reopen(); });
}
