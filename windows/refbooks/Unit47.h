#pragma once
// A price revision: new norm tiers of some operations from a later day, what last month's entries of
// those operations would be paid at them, and the revision set in one go.
#include "windows/ui/LazyWindow.h"
#include "core/refbooks/Revisions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Opened from "Справочники" → "Пересмотр расценок...". The planner picks operations ("Операция..."),
// each comes with its tiers in force on the revision's day to be changed; "Норматив" adds a tier to
// the current operation, "Удалить" removes a line. "Рассчитать" shows the what-if of the chosen month
// (the month before the revision's day unless another is chosen) per worker and per nomenclature group
// with the total; "Excel" writes it as a workbook; "Назначить" asks and sets the revision.
class TForm47 : public QDialog {
    Q_OBJECT
public:
    explicit TForm47(QWidget* parent = nullptr);
    ~TForm47() override;

    // An empty revision from the first day of the next month, shown modally.
    void Open();
    // Adds the operation's lines: its tiers in force on the revision's day, to be changed.
    bool AddOperation(qint64 operId, const QString& text);
    // The revision as typed; a bad cell is refused (db::Refused) naming its line.
    refbooks::Revision TypedRevision() const;
    // The what-if into the grids; answers whether it was computed.
    bool Compute();
    // The what-if as a workbook; answers whether it was written.
    bool Export();
    // Asks, then sets the revision; answers whether it was set.
    bool Apply();

    QDateEdit* DateFrom;     // the first day of the new tiers
    QComboBox* MonthBox;     // the month the what-if reprices
    QSpinBox* YearBox;
    QTableWidget* Tiers;     // Операция, Норматив, Цена, Премия (the operation's id in the first cell's data)
    QTableWidget* ByWorker;  // name, entries, before, after, change
    QTableWidget* ByGroup;
    QLabel* Total;
    QPushButton* Button1;  // "Операция...": pick an operation
    QPushButton* Button2;  // "Норматив": another tier of the current operation
    QPushButton* Button3;  // "Удалить": the current line
    QPushButton* Button4;  // "Рассчитать"
    QPushButton* Button5;  // "Excel"
    QPushButton* Button6;  // "Назначить"
    QPushButton* Button7;  // "Выход"
    refbooks::WhatIf Result;

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DateFromChange();
    void AddTierLine(qint64 operId, const QString& text, const refbooks::RevisionTier& t);
    void ClearResult();
    timesheets::SheetMonth ChosenMonth() const;
};

extern ui::LazyWindow<TForm47> Form47;
