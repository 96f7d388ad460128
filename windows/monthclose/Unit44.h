#pragma once
// The production calendar of a year, kept by administrators: twelve months of days coloured by kind;
// a click on a day moves it to the next kind (working, day off, holiday, shortened).
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TForm44 : public QDialog {
    Q_OBJECT
public:
    explicit TForm44(QWidget* parent = nullptr);
    ~TForm44() override;

    // The calendar of the year, shown modally.
    void OpenFor(int year);

    QSpinBox* SpinYear;
    QTableWidget* Months[12];  // a week a row, Monday first; a day's cell holds its date as data
    QLabel* Label1;            // the year's working days and hours
    QPushButton* Button1;      // close

    // Reads the year into the months; a failed read is shown and the months stay.
    void ShowYear();
    // The day's next kind, written at once; a refused or failed write leaves the day as it was.
    void DayClick(int month, int row, int column);
};

extern ui::LazyWindow<TForm44> Form44;
