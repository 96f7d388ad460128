#pragma once
// The change history: who changed which entry, hour record, norm, operation, product or worker, when,
// through which login role, and what changed; for a period, a worker and a table, or for one entry.
#include "windows/ui/LazyWindow.h"
#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class TForm43 : public QDialog {
    Q_OBJECT
public:
    explicit TForm43(QWidget* parent = nullptr);
    ~TForm43() override;

    // The changes of the current month up to today, every worker and table, shown modally.
    void OpenFor(const QDate& today);
    // Every change of one shift entry in the order made, shown modally.
    void OpenForEntry(qint64 entryId);

    QDateEdit *DTPcker1, *DTPcker2;  // the period, both days included
    QComboBox* CBoxWorker;           // "Все" or a worker (item data: his id)
    QComboBox* CBoxTable;            // "Все" or a table (item data: its name in the database)
    QPushButton *Button1, *Button2;  // show, close
    QLabel* Label1;                  // what the grid shows
    QTableWidget* Grid;              // time, user, role, table, operation, worker, changes

    // Reads the history of the boxes into the grid; a failed read is shown and the grid stays.
    void Button1Click();

private:
    void LoadWorkers();
};

extern ui::LazyWindow<TForm43> Form43;
