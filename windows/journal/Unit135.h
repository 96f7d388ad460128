#pragma once
// The average-piecework choice: the hour records of the journal's date (every kind); the chosen one
// joins the pay composition at its price per hour.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/ChoiceDialog.h"

#include <QDate>

class TForm135 : public ui::ChoiceDialog {
    Q_OBJECT
public:
    explicit TForm135(QWidget* parent = nullptr);
    ~TForm135() override;

    // Lists the hour records of the date and shows the window modally; a chosen record joins the
    // composition of the worker payWorker.
    void OpenFor(qint64 payWorker, const QDate& journalDate);

    qint64 PayWorker = 0;
    ui::DbGrid* DBGrid1;
    QPushButton *Button5, *Button8;
    db::Dataset* fatigue;

    void Button5Click();  // choose (also a double click)
};

// The columns of a list of hour records (this choice and the hours list).
QList<ui::GridColumn> HourRecordColumns();

extern ui::LazyWindow<TForm135> Form135;
