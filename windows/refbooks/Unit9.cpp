// The operation kind dialog: the name of a new kind, or the new name of an existing one.
#include "windows/refbooks/Unit9.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "db/DbError.h"
#include "windows/app/Unit6.h"
#include "db/TypedText.h"
#include "core/refbooks/OperKinds.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/Modal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QShowEvent>
#include <QVBoxLayout>

// The one shared kind dialog; the constructor registers itself and the destructor clears the
// pointer only while it still points here.
ui::LazyWindow<TForm9> Form9;

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
    Form9 = this;
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Вид операции"), this);
    auto* grid = new QHBoxLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Операция"), group));
    Edit1 = new QLineEdit(group);
    Edit1->setMaxLength(50);  // the kind's name column holds 50 characters
    grid->addWidget(Edit1, 1);
    root->addWidget(group);

    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Записать"));
    connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    // Fixed at 420 by 130.
    setFixedSize(420, 130);
}

TForm9::~TForm9() {
    if (Form9 == this) Form9 = nullptr;
}

void TForm9::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows started by the program put the focus in the name box.
    if (!e->spontaneous()) FormActivate();
}

void TForm9::FormActivate() { Edit1->setFocus(); }

void TForm9::NewKind() {
    // A new kind starts from an empty box; RenameKind fills the box with the present name instead.
    Edit1->clear();
    setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Tag = 1;
    // In add mode there is no kind to exclude from the duplicate count.
    KindId = 0;
    ui::ShowModal(this);
}

void TForm9::RenameKind(qint64 kindId, const QString& name) {
    setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Tag = 2;
    KindId = kindId;
    Edit1->setText(name);
    ui::ShowModal(this);
}

void TForm9::Button1Click() {
    const QString name = Edit1->text().trimmed();
    // The name is trimmed first, so spaces alone count as empty.
    if (name.isEmpty()) {
        app::ShowMessage(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        return;
    }
    if (const QString bad = db::TypedTextError(QStringLiteral("Операция"), name); !bad.isEmpty()) {
        app::ShowMessage(bad, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    const bool done = ui::RunAction([&] {
        // Adding counts every kind with the name; renaming excludes the kind itself, so storing
        // kind 12 under its own name counts 0 and is allowed.
        const qint64 exclude = Tag == 1 ? 0 : KindId;
        if (refbooks::CountKindsNamed(DataModule6->ADO_DB, name, exclude) > 0)
            throw db::Refused(QStringLiteral("Такая операция уже заведена!"));
        if (Tag == 1) refbooks::AddKind(DataModule6->ADO_DB, name);
        else refbooks::RenameKind(DataModule6->ADO_DB, KindId, name);
        DataModule6->Vid_oper->reopen();  // the list from the server, on its first row
    });
    if (done) accept();  // else the dialog stays open with the name typed
}
