#pragma once
// The average-piecework choice: the hour records of the journal's date (every kind); the chosen one
// joins the pay composition at its price per hour.
#include <QDate>
#include <QDialog>

class QPushButton;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm135 : public QDialog {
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

extern TForm135* Form135;
