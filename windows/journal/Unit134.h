#pragma once
// The operation choice: the outputs of the journal's date and shift, one row per worker, operation
// kind and colour; the chosen one joins the pay composition at its amount per hour.
#include "windows/ui/LazyWindow.h"
#include "windows/ui/ChoiceDialog.h"

#include <QDate>

class TForm134 : public ui::ChoiceDialog {
    Q_OBJECT
public:
    explicit TForm134(QWidget* parent = nullptr);
    ~TForm134() override;

    // Lists the outputs of the date and shift view and shows the window modally; a chosen row joins
    // the composition of the worker payWorker.
    void OpenFor(qint64 payWorker, const QDate& journalDate, int smenaNo);

    qint64 PayWorker = 0;
    ui::DbGrid* DBGrid2;
    QPushButton *Button1, *Button2;
    db::Dataset* painting;

    void Button1Click();  // choose (also a double click)
};

extern ui::LazyWindow<TForm134> Form134;
