#pragma once
// The accountant's settings of the accruals file: each accrual kind's code, name and place, and each
// column's title and place (0 leaves the column out), so that the file matches the accounting program's
// loader without a new build.
#include "windows/ui/LazyWindow.h"
#include "core/timesheets/Accruals.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TForm45 : public QDialog {
    Q_OBJECT
public:
    explicit TForm45(QWidget* parent = nullptr);
    ~TForm45() override;

    // Reads the settings and shows them modally.
    void Open();

    QTableWidget* Kinds;    // what the kind holds (fixed), code, name, place
    QTableWidget* Columns;  // what the column holds (fixed), title, place
    QPushButton* Button1;   // "Записать"
    QPushButton* Button2;   // "Закрыть"

    // Reads the settings into the tables; a failed read is shown and the tables stay.
    void ShowSettings();
    // The settings as the tables hold them.
    timesheets::AccrualSettings Typed() const;
    // Writes the typed settings whole; a refusal is shown and the typed text stays for mending.
    // Answers whether they were written.
    bool Save();

private:
    timesheets::AccrualSettings m_read;  // as read: the fixed names of the rows
};

extern ui::LazyWindow<TForm45> Form45;
