#pragma once
// The hours list: one day's maintenance and average-piecework hour records, with add, change, delete
// and the month's average-piecework rate.
#include "windows/ui/LazyWindow.h"
#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm25 : public QDialog {
    Q_OBJECT
public:
    explicit TForm25(QWidget* parent = nullptr);
    ~TForm25() override;

    // The journal's button "Ср.сд./хоз. работы": the list of the date, shown modally. The "Выходной"
    // box starts as the journal's box for the journal's own day, else from the calendar.
    // With a record, the list opens on that record's row (the month's check opens its findings so).
    void OpenFor(const QDate& date, qint64 recordId = 0);

    ui::DbGrid* DBGrid1;
    QPushButton *Button5, *Button6, *Button7, *Button1, *Button8;
    QDateEdit* DTPcker1;
    QCheckBox* CBox1;
    db::Dataset* fatigue;  // the records of the picker's date

    // Handlers
    void FormActivate();
    void DTPcker1Change();
    void CBox1Click();
    void Button5Click();  // add
    void Button6Click();  // change (also double click)
    void Button7Click();  // delete
    void Button1Click();  // average-piecework rate of the month

protected:
    void showEvent(QShowEvent* e) override;

private:
    qint64 m_openOn = 0;  // the record the list opens on, once
    // Re-reads the list and returns to the row number it had; a failed read is shown and the rows stay.
    void RefreshKeepingRow();
};

extern ui::LazyWindow<TForm25> Form25;
