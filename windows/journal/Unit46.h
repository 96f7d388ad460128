#pragma once
// Shift entries loaded from a file (CSV or workbook): the file is checked first and every refused row is
// listed with its line and reason; "Записать" writes the whole file in one go, or nothing.
#include "windows/ui/LazyWindow.h"
#include "core/import/Import.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TForm46 : public QDialog {
    Q_OBJECT
public:
    explicit TForm46(QWidget* parent = nullptr);
    ~TForm46() override;

    // Shown modally, empty until a file is chosen.
    void Open();

    QPushButton* Button1;   // "Файл...": choose and check a file
    QPushButton* Button2;   // "Записать": write the checked file
    QPushButton* Button3;   // "Excel": the refused rows as a workbook
    QPushButton* Button4;   // close
    QLabel* Label1;         // the file and what the check found
    QTableWidget* Refused;  // line, reason

    // Reads and checks the file (nothing written); the refusals are listed and "Записать" is enabled
    // only when there are none. Answers whether the file could be read and checked.
    bool CheckFile(const QString& path);
    // Writes the checked file (checked again inside the write); answers whether it was written.
    bool WriteFile();

private:
    void ShowResult(const entryimport::ImportResult& r, bool written);
    QString m_path;
    entryimport::Table m_table;
    QList<entryimport::Refusal> m_refusals;
};

extern ui::LazyWindow<TForm46> Form46;
