// The nomenclature group card: adds a group or changes one.
#include "windows/refbooks/Unit29.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/TypedText.h"
#include "core/refbooks/NomGroups.h"
#include "windows/ui/DialogButtons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QShowEvent>
#include <QVBoxLayout>

// The one Form29 window, set by the constructor and cleared by the destructor only while it still
// points here.
ui::LazyWindow<TForm29> Form29;

TForm29::TForm29(QWidget* parent) : QDialog(parent) {
    Form29 = this;
    setWindowTitle(QStringLiteral("Ведение групп (29)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Номенклатурная группа"), this);
    auto* form = new QFormLayout(group);
    Edit1 = new QLineEdit(group);
    // The name box takes at most 254 characters.
    Edit1->setMaxLength(254);
    CheckBox1 = new QCheckBox(QStringLiteral("Не используется"), group);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QString(), CheckBox1);
    root->addWidget(group);
    std::tie(Button1, Button6) = ui::AddDialogButtons(this, root, QStringLiteral("Записать"), QStringLiteral("Выход"));
    connect(Button1, &QPushButton::clicked, this, &TForm29::Button1Click);
    // The height follows the layout's size hint, and the width is at least 400.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

TForm29::~TForm29() {
    if (Form29 == this) Form29 = nullptr;
}

void TForm29::showEvent(QShowEvent* e) {
    // Spontaneous show events come from the window system, for example restoring a minimised
    // window. Only a show made by the program moves focus to the name.
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

void TForm29::FormActivate() { Edit1->setFocus(); }

void TForm29::Button1Click() {
    // The name is trimmed before both checks, so a name of blanks only counts as empty.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        app::ShowMessage(QStringLiteral("Наименование нужно заполнить!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    if (const QString bad = db::TypedTextError(QStringLiteral("Наименование"), name); !bad.isEmpty()) {
        app::ShowMessage(bad, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // the card stays open with what was typed
    const bool completed = ui::RunAction([&] {
        // Tag 1 adds a group; any other Tag changes the group with GroupId.
        if (Tag == 1) refbooks::AddGroup(DataModule6->ADO_DB, name, CheckBox1->isChecked());
        else refbooks::ChangeGroup(DataModule6->ADO_DB, GroupId, name, CheckBox1->isChecked());
    });
    if (!completed) return;
    accept();
}
