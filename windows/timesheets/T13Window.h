#pragma once
// The unified time-sheet form of a month: the month and year chosen, then the workbook ("Excel") or
// the printed form with its preview ("Печать").
#include "windows/ui/SheetWindow.h"

class QPushButton;

class TFormT13 : public ui::SheetWindow {
    Q_OBJECT
public:
    explicit TFormT13(QWidget* parent = nullptr);

    QPushButton *ButtonExcel, *ButtonPrint, *ButtonExit;

    // Opens modally on the month given (the journal's).
    void OpenFor(const timesheets::SheetMonth& m);

    void ComboBox1Change() override {}  // the form is read when asked for
    void ButtonExcelClick();
    void ButtonPrintClick();
};
