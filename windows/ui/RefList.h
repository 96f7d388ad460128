#pragma once
// The shape of a reference-book list: a grid over a dataset the data module shares, the buttons of the
// reference book (add, change, delete, exit) that also serve as the picker, a search box, the row kept
// over a re-read and the question before a deletion.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

namespace ui {

class DbGrid;

// The question before a deletion ("Удаление", yes or no, "Нет" the default); answers whether the user said yes.
bool AskDelete(const QString& question);

class RefListWindow : public QDialog {
    Q_OBJECT
public:
    ui::DbGrid* DBGrid1;
    QPushButton *Button1, *Button2, *Button3, *Button4;

    // Run when the window is shown (not when it comes back from behind another).
    virtual void FormActivate() {}

protected:
    explicit RefListWindow(QWidget* parent = nullptr);

    // The rows the list shows.
    virtual db::Dataset* ListRows() const = 0;

    // A button of the window: Enter does not press it unless it is made the default.
    QPushButton* NewButton(const QString& caption);
    // The search box: Up and Down move the list (lockCaret: the caret keys do nothing in the box).
    void InstallSearch(QLineEdit* box, bool lockCaret);
    // Filters the rows by the search's filter; an empty filter shows every row.
    void ApplySearch(const QString& filter);

    // The reference book: add, change and delete, Enter adds; the grid over the rows.
    void EnterReferenceMode(QPushButton* add, QPushButton* choose, QPushButton* del);
    // The picker: "Выбрать" (Enter), add and delete disabled; the search box enabled and emptied, so
    // the list starts with every row; the grid over the rows.
    void EnterPickMode(QPushButton* add, QPushButton* choose, QPushButton* del, QLineEdit* search = nullptr,
                       const std::function<void()>& searchChanged = {});

    // Whether the rows are open and not empty (a current row to act on).
    bool HasRow() const;
    // Back to the row number recNo after a re-read, when there are rows.
    void ReturnToRow(int recNo) const;
    // Re-reads the rows and goes back to the row number it had.
    void ReopenKeepingRow() const;

    void showEvent(QShowEvent* e) override;

private:
    void ConnectListKeys(QPushButton* add, QPushButton* choose, QPushButton* del);
    bool m_keysConnected = false;
};

}  // namespace ui
