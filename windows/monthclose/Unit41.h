#pragma once
// The month check before the payroll, each line opening what it is about; closing and opening the month.
#include "windows/ui/LazyWindow.h"
#include "core/excel/ExcelBridge.h"
#include "core/monthclose/PreCloseCheck.h"
#include "windows/ui/SheetWindow.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TForm41 : public ui::SheetWindow {
    Q_OBJECT
public:
    explicit TForm41(QWidget* parent = nullptr);
    ~TForm41() override;

    // The month in the boxes, its state and its check, shown modally. Another month chosen in the
    // boxes is checked at once.
    void OpenFor(const timesheets::SheetMonth& m);
    // Administrators close and open months; for other logins the two buttons are hidden.
    void SetCanClose(bool on);

    QTableWidget* ListFindings;  // kind, text
    QLabel* LabelState;          // "Месяц открыт" / "Месяц закрыт …"
    QLabel* LabelCount;          // "Замечаний: N"
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;  // Проверить, Перестроить, Закрыть месяц, Открыть месяц, Выход
    QList<monthclose::Finding> Findings;  // every finding of the check, in order
    // The list narrowed: a kind (each with its count; the first item is every kind) and a part of a
    // worker's name; the workbook of what the list shows.
    QComboBox* KindFilter;
    QLineEdit* WorkerFilter;
    QLabel* LabelKinds;  // "Не принята: 120 · Табель: 8 880 …"
    QPushButton* ButtonExcel;
    QList<int> Shown;  // the positions in Findings of the list's rows

    // Handlers
    void ComboBox1Change() override;
    void Button1Click();  // check the month
    void Button2Click();  // rebuild the disagreeing sheet rows, then check again
    void Button3Click();  // close the month, after its check
    void Button4Click();  // open the month again
    void ListFindingsDblClick(int row);  // row of the list as shown
    void ButtonExcelClick();            // the shown findings to a workbook

private:
    // Runs the check of the month in the boxes and lists it; false when it failed (said to the user).
    bool Check();
    void ShowFindings();  // the kinds with their counts, then the list
    void ShowList();      // the findings the filter lets through
    void ShowState();
    void OpenEntry(const monthclose::Finding& f);
    bool m_canClose = true;
    bool m_closed = false;
    excel::ExcelRef m_excel;
};

extern ui::LazyWindow<TForm41> Form41;
