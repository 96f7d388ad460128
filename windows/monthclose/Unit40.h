#pragma once
// "Из чего сложилось": the entries and hour records behind a time-sheet figure or one entry, with
// their prices, norm tiers and factors, the total as the sheet computes it, and the workbook.
#include "core/monthclose/Explain.h"
#include "core/excel/ExcelBridge.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAbstractItemView;
class QAction;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableWidget;

class TForm40 : public QDialog {
    Q_OBJECT
public:
    explicit TForm40(QWidget* parent = nullptr);
    ~TForm40() override;

    // Reads the figure's lines and shows them modally; a database error is shown instead.
    void OpenFor(const monthclose::Request& request);
    // One entry: its line, its norm tier and the steps from the norm to the amount.
    void OpenForEntry(qint64 entryId);

    QLabel* Label1;           // what is explained
    QTableWidget* Grid;       // the lines
    QLabel* Notes;            // the entry's steps, the sheet's remarks
    QLabel* Total;            // bold: the figure
    QPushButton *Button1, *Button2;  // "Excel", "Закрыть"

    void Button1Click();  // the lines in a workbook

    const monthclose::Explanation& Shown() const { return m_shown; }

private:
    void Fill();
    // The notes under the grid: the sheet's remarks, and the steps of the entry the cursor is on.
    void ShowNotes(int row);
    monthclose::Explanation m_shown;
    bool m_entryMode = false;  // one entry (OpenForEntry), not a sheet's figure
    excel::ExcelRef m_excel;
};

extern TForm40* Form40;

// The window, created on first use as a child of parent (and gone with it).
TForm40* ExplainWindow(QWidget* parent);

// The drill-down of a sheet grid: a double click (when doubleClick) and the context-menu item
// "Из чего сложилось…" open the window for the cell's figure; requestAt answers none for a cell that
// is no worker's figure (a name, a heading, a footer), and then nothing opens. Answers the menu item.
QAction* HookExplain(QAbstractItemView* grid, std::function<std::optional<monthclose::Request>(const QModelIndex&)> requestAt,
                     bool doubleClick = true);
