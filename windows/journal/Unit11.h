#pragma once
// The shift entry editor: one production entry (worker, operation, quantity, defects, hours, date,
// colour, piece price) and, once it is saved, the auxiliary workers who helped.
#include "windows/ui/LazyWindow.h"
#include "core/journal/ShiftEntry.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
    ~TForm11() override;

    // What other windows ask of the editor. A new entry of the date, shown modally.
    void NewEntry(const QDate& date);
    // The entry of the current row of a journal view (the fields of the journal's statement), shown
    // modally to be changed, or copied into a new entry.
    void EditEntry(const db::Dataset& row, bool asCopy);

    int Tag = 1;  // 1 add, 2 change, 3 copy
    qint64 WorkerId = 0;
    qint64 OperId = 0;
    qint64 ProductId = 0;
    int ProductKind = 0;
    db::Decimal PiecePrice;
    int ColorNo = 0;
    qint64 EntryId = 0;
    qint64 MemberId = 0;
    db::Decimal MemberHours;
    db::Decimal MemberRate;
    db::Decimal BasePrice;  // the picked operation's norm price, shown as "Цена база"
    // The day-off flag PiecePrice was computed with; a change of the date moves the price to its day's flag.
    bool PricedDayOff = false;
    // The day PiecePrice was priced for: a new day under other tiers (a price revision) prices it anew.
    QDate PricedOn;
    // In change mode: the entry as the journal showed it, so a save finds changes made meanwhile.
    std::optional<journal::EntrySnapshot> Original;

    QGroupBox* GroupBox1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QLabel* Label6;
    QDateEdit* DTimeP;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;
    QCheckBox* CheckBox1;
    QPushButton* BrigadeButton;  // the output as a brigade order instead (its operation and worker handed on)
    ui::DbGrid* DBGrid1;
    db::Dataset* person;  // the staged auxiliary workers of EntryId

    void FormActivate();
    void Button3Click();  // worker pick
    void Button4Click();  // operation pick
    void Edit6Exit();     // recomputation of the price and sum boxes
    void DTimePChange();  // the entry's date: the price follows the day-off flag of the new day
    void Button1Click();  // save
    void Button8Click();  // new entry
    void CheckBox1Click();
    void Button5Click();  // add an auxiliary worker
    void Button7Click();  // remove an auxiliary worker
    void Button6Click();  // save the auxiliary workers
    void BrigadeButtonClick();
    void FormClose();
    // Enables the colour box for painting kinds, empties and disables it otherwise.
    void ApplyColourRule();
    // Refreshes the journal's query keeping its record number.
    static void RefreshKeepingRow(db::Dataset* q);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // The boxes, the staged list and the title of a new entry (add mode).
    void ClearForNew();
    void SetEntryEnabled(bool on);
    void SetPanelEnabled(bool on);
    // Re-reads the staged workers; a failure is shown and the list keeps what it showed.
    void ReopenStaged();
    bool m_saveForNew = false;
    bool m_typed = false;  // something typed or picked since the entry was opened or written
};

extern ui::LazyWindow<TForm11> Form11;
