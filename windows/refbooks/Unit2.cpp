// The worker card: adds a worker or changes one.
#include "windows/refbooks/Unit2.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "db/TypedText.h"
#include "core/refbooks/Statements.h"
#include "core/refbooks/Workers.h"
#include "windows/ui/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

// Set by the constructor and cleared by the destructor only while it still points at that dialog.
ui::LazyWindow<TForm2> Form2;

namespace {
// Fills a lookup box with the s_caption of each row, keyed on id; keeps the key it showed.
void FillLookup(QComboBox* box, db::Dataset* ds) {
    // The key shown before the refill, looked up again after it.
    const QVariant key = box->currentData();
    box->clear();
    // Rows are read by position, from 1 up to recordCount.
    for (int r = 1; r <= ds->recordCount(); ++r)
        box->addItem(ds->fieldAt(r, QStringLiteral("s_caption")).asString(), ds->fieldAt(r, QStringLiteral("id")).raw());
    // With no key shown, or a key no longer among the rows, nothing is selected (-1); a free text
    // inserted by ShowPost has no key, so a refill drops it and clears the selection.
    box->setCurrentIndex(key.isValid() ? box->findData(key) : -1);
}
}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    Form2 = this;
    setWindowTitle(QStringLiteral("Работники"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Данные о работнике"), this);
    auto* form = new QFormLayout(group);
    Edit1 = new QLineEdit(group);
    // Names over 254 characters can't be typed.
    Edit1->setMaxLength(254);
    LCB_department = new QComboBox(group);
    LCB_staffpos = new QComboBox(group);
    LCB_roles = new QComboBox(group);
    for (QComboBox* b : {LCB_department, LCB_staffpos, LCB_roles}) {
        b->setMaxVisibleItems(10);
        b->setMinimumContentsLength(30);
    }
    form->addRow(QStringLiteral("ФИО"), Edit1);
    form->addRow(QStringLiteral("Подразделение"), LCB_department);
    form->addRow(QStringLiteral("Должность"), LCB_staffpos);
    form->addRow(QStringLiteral("Роль"), LCB_roles);
    EditRate = new QLineEdit(group);
    EditRate->setMaxLength(16);
    EditRate->setPlaceholderText(QStringLiteral("не задана"));
    EditRate->setToolTip(QStringLiteral("Тарифная ставка, р./ч: по ней делится сумма бригадного наряда"));
    form->addRow(QStringLiteral("Тарифная ставка, р./ч"), EditRate);
    root->addWidget(group);

    std::tie(Button1, Button2) = ui::AddDialogButtons(this, root, QStringLiteral("Записать"));
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    db::Connection& conn = DataModule6->ADO_DB;
    // The three lookups are only built here; ReopenLookups reads them and fills the boxes.
    department = new db::Dataset(conn, refbooks::Sql().departments, this);
    staffpos = new db::Dataset(conn, refbooks::Sql().staffPositions, this);
    roles = new db::Dataset(conn, refbooks::Sql().roles, this);
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::ReopenLookups() {
    // Each dataset is re-read before its box is filled, so the boxes show the rows as they are
    // now.
    department->reopen();
    staffpos->reopen();
    roles->reopen();
    FillLookup(LCB_department, department);
    FillLookup(LCB_staffpos, staffpos);
    FillLookup(LCB_roles, roles);
}

void TForm2::ShowPost(const QString& post) {
    const QString text = post.trimmed();
    // Looked up as a whole text, ignoring case.
    int i = LCB_department->findText(text, Qt::MatchFixedString);
    // A post that matches no department is put first and selected; an empty post that matches no
    // item selects nothing.
    if (i < 0 && !text.isEmpty()) {
        LCB_department->insertItem(0, text);  // no key: a text of its own, not a department
        i = 0;
    }
    LCB_department->setCurrentIndex(i);
}

void TForm2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormActivate runs only for a show the application asked for, not when the window system
    // re-shows the card.
    if (!e->spontaneous()) FormActivate();
}

void TForm2::FormActivate() {
    // the rate as the book holds it now: a new worker starts without one
    EditRate->clear();
    // Only a change of a known worker reads his rate; a failed read leaves the box empty.
    if (Tag == 2 && PersonId != 0)
        ui::RunAction([&] { EditRate->setText(refbooks::GradeRateText(refbooks::WorkerGradeRate(DataModule6->ADO_DB, PersonId))); });
    Edit1->setFocus();
}

void TForm2::wheelEvent(QWheelEvent* e) {
    // the wheel steps the lookup box that has the focus, one entry per notch
    auto* box = qobject_cast<QComboBox*>(focusWidget());
    if (box && (box == LCB_department || box == LCB_staffpos || box == LCB_roles) && e->angleDelta().y() != 0) {
        // Wheel down (negative delta) moves to the next entry and up to the previous; the index is
        // clamped, so at the last entry a step down stays put.
        const int step = e->angleDelta().y() < 0 ? 1 : -1;
        box->setCurrentIndex(qBound(0, box->currentIndex() + step, box->count() - 1));
        e->accept();
        return;
    }
    // Anywhere else the wheel is handled as usual.
    QDialog::wheelEvent(e);
}

void TForm2::Button1Click() {
    const QString fio = Edit1->text().trimmed();
    if (fio.isEmpty()) {
        app::ShowMessage(QStringLiteral("ФИО нужно заполнить!"), QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // The trimmed name goes through TypedTextError, and its message, if any, is shown as it is.
    if (const QString bad = db::TypedTextError(QStringLiteral("ФИО"), fio); !bad.isEmpty()) {
        app::ShowMessage(bad, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    // The rate is checked before it is parsed, so ParseGradeRate sees only text that
    // GradeRateError let through.
    if (const QString bad = refbooks::GradeRateError(EditRate->text()); !bad.isEmpty()) {
        app::ShowMessage(bad, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return;
    }
    const std::optional<db::Decimal> rate = refbooks::ParseGradeRate(EditRate->text());
    // The post is stored as the box's text, not as a department id, so a free text from ShowPost
    // is stored too; with nothing selected no text is passed.
    const QString post = LCB_department->currentIndex() >= 0 ? LCB_department->currentText() : QString();
    // the card stays open with what was typed
    const bool completed = ui::RunAction([&] {
        if (Tag == 1) refbooks::AddWorker(DataModule6->ADO_DB, fio, post, rate);
        else refbooks::ChangeWorker(DataModule6->ADO_DB, PersonId, fio, post, rate);
    });
    if (!completed) return;
    accept();
}
