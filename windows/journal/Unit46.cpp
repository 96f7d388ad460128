// Shift entries loaded from a file: checked, the refused rows listed, then written whole or not at all.
#include "windows/journal/Unit46.h"
#include "core/excel/ExcelBridge.h"
#include "db/DbError.h"
#include "windows/app/Unit6.h"
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The window's one registered instance; the destructor clears it only while it still points there.
ui::LazyWindow<TForm46> Form46;

TForm46::TForm46(QWidget* parent) : QDialog(parent) {
    Form46 = this;
    setWindowTitle(QStringLiteral("Загрузка записей из файла (46)"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Файл CSV (;) или книга Excel; первая строка — названия столбцов: "
                                              "Дата, Смена, Работник, Операция, Количество, Брак, Часы"),
                               this));
    Label1 = new QLabel(QStringLiteral("Файл не выбран."), this);
    Label1->setWordWrap(true);
    root->addWidget(Label1);
    // Two read-only columns, the file line and the reason; ShowResult fills one row per refusal.
    Refused = new QTableWidget(0, 2, this);
    Refused->setHorizontalHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Причина")});
    Refused->verticalHeader()->hide();
    Refused->horizontalHeader()->setStretchLastSection(true);
    Refused->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Refused->setColumnWidth(0, 70);
    root->addWidget(Refused, 1);
    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Файл..."), this);
    Button2 = new QPushButton(QStringLiteral("&Записать"), this);
    Button3 = new QPushButton(QStringLiteral("&Excel"), this);
    Button4 = new QPushButton(QStringLiteral("&Закрыть"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) b->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button2);
    bottom->addWidget(Button4);
    root->addLayout(bottom);
    // "Записать" and "Excel" stay off until a check has shown something to write or to export.
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, [this] {
        QFileDialog pick(this, QStringLiteral("Файл с записями"), QDir::homePath(),
                         QStringLiteral("Записи (*.csv *.xlsx);;Все файлы (*)"));
        // Only an existing file can be picked; a cancelled dialog checks nothing and keeps the
        // previous result.
        pick.setFileMode(QFileDialog::ExistingFile);
        if (ui::ShowModal(&pick) == QDialog::Accepted && !pick.selectedFiles().isEmpty()) CheckFile(pick.selectedFiles().constFirst());
    });
    connect(Button2, &QPushButton::clicked, this, &TForm46::WriteFile);
    connect(Button3, &QPushButton::clicked, this, [this] {
        // The workbook is named after the checked file, e.g. "смены.csv" gives "смены —
        // отказы.xlsx" in the export folder.
        const QString path = QDir(excel::ExportDir()).filePath(QFileInfo(m_path).completeBaseName() + QStringLiteral(" — отказы.xlsx"));
        if (ui::RunAction([&] {
                // An export folder that cannot be made ends the action with a refusal, so no
                // workbook is written and no success box appears.
                if (!QDir().mkpath(excel::ExportDir())) throw db::Refused(QStringLiteral("Нет папки выгрузки %1.").arg(excel::ExportDir()));
                entryimport::WriteRefusalsWorkbook(m_refusals, path);
            }))
            app::ShowMessage(QStringLiteral("Отказы записаны:\n%1").arg(QDir::toNativeSeparators(path)), QStringLiteral("Книга Excel"),
                             app::MB_OK | app::MB_ICONINFORMATION);
    });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 480);
}

TForm46::~TForm46() {
    if (Form46 == this) Form46 = nullptr;
}

void TForm46::Open() {
    // Each opening forgets the previous file, its table and its refusals.
    m_path.clear();
    m_table = {};
    m_refusals.clear();
    Refused->setRowCount(0);
    Label1->setText(QStringLiteral("Файл не выбран."));
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    ui::ShowModal(this);
}

void TForm46::ShowResult(const entryimport::ImportResult& r, bool written) {
    // The refusals are kept for the "Excel" button, which writes them later.
    m_refusals = r.refusals;
    Refused->setRowCount(int(r.refusals.size()));
    for (int i = 0; i < r.refusals.size(); ++i) {
        Refused->setItem(i, 0, new QTableWidgetItem(QString::number(r.refusals[i].line)));
        Refused->setItem(i, 1, new QTableWidgetItem(r.refusals[i].reason));
    }
    const QString file = QDir::toNativeSeparators(m_path);
    if (written)
        Label1->setText(QStringLiteral("%1: записано записей %2.").arg(file).arg(r.entries.size()));
    else if (r.refusals.isEmpty())
        Label1->setText(QStringLiteral("%1: записей %2, отказов нет — можно записать.").arg(file).arg(r.entries.size()));
    else
        Label1->setText(QStringLiteral("%1: отказано строк %2; файл не будет записан, пока они не исправлены.").arg(file).arg(r.refusals.size()));
    // Writing needs a check with no refusals and at least one entry, and is switched off once
    // written; zero entries with zero refusals still leaves it off.
    Button2->setEnabled(!written && r.refusals.isEmpty() && !r.entries.isEmpty());
    Button3->setEnabled(!r.refusals.isEmpty());
}

bool TForm46::CheckFile(const QString& path) {
    ui::WaitCursor wait;
    entryimport::ImportResult r;
    entryimport::Table table;
    // The last argument true asks ImportEntries for the check pass; WriteFile passes false for the
    // real write.
    if (!ui::RunAction([&] {
            table = entryimport::ReadTableFile(path);
            r = entryimport::ImportEntries(DataModule6->ADO_DB, table, QFileInfo(path).fileName(), true);
        }, [&] { wait.restore(); }))
        return false;
    // The path and the table change only after a read and check that succeed, so a failed file
    // leaves the previous one in place.
    m_path = path;
    m_table = table;
    ShowResult(r, false);
    return true;
}

bool TForm46::WriteFile() {
    // Nothing checked, nothing to write.
    if (m_path.isEmpty()) return false;
    ui::WaitCursor wait;
    entryimport::ImportResult r;
    // The table read at check time is imported again, not the file on disk, so changes made to the
    // file after the check are not seen.
    if (!ui::RunAction([&] { r = entryimport::ImportEntries(DataModule6->ADO_DB, m_table, QFileInfo(m_path).fileName(), false); },
                       [&] { wait.restore(); }))
        return false;
    // The result counts as written only when the import says so; refusals found during the write
    // are listed the same way as at check time.
    ShowResult(r, r.written);
    return r.written;
}
