#pragma once
// The shift journal: the entries of one date and shift view, their acceptance, and the way to every other window.
#include "core/journal/Painting.h"
#include "core/setup/Version.h"

#include <QByteArray>
#include <QDialog>
#include <QSet>
#include <QDate>
#include <QStringList>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class TDataModule6;
class TForm23;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // Creates the data module, connects with the positional arguments and creates the login window;
    // with personal accounts ("--personal" or the settings) the login window connects when a person signs in.
    explicit TForm1(const QStringList& args, QWidget* parent = nullptr);
    ~TForm1() override;

    bool connected() const { return m_connected; }

    // What other windows ask of the journal. Shows date in the shift view 1..4, read anew; false when
    // the day could not be read (the journal has said why).
    bool ShowDay(const QDate& date, int view);
    // Opens the entry of the shown view in the editor; false when the view does not list it.
    bool EditEntry(qint64 entryId);
    // Whether the journal's day is marked as a day off (the price factor of work on that day).
    bool DayOff() const;
    // The day the journal shows (its "Выходной" box is for this day).
    QDate ListDate() const { return m_listDate; }
    // The day-off flag of work on date: the journal's box for its own day, the calendar for any other.
    bool WorkDayOff(const QDate& date) const;
    // The administration menu, for the login's role; every login attempt sets it.
    void AllowAdministration(bool on);
    // What the login's role may do in the journal.
    void ApplyRole(app::Role role);

    int SmenaNo = 1;
    db::Dataset* CurSmena = nullptr;
    QByteArray UserWord;
    app::Role UserRole = app::Role::None;  // the role the login gave (ApplyRole)
    // A line at the foot of the journal on what the last action did ("Записано").
    void ShowStatus(const QString& text);
    // The journal's title names the person who signed in.
    void ShowPerson(const QString& login);
    int BuildDate = 0;
    int BuildTime = 0;

    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QCheckBox* CBox1;
    QDateEdit* DateT;
    ui::DbGrid* DBGrid2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;
    QPushButton* BrigadeButton;  // a new brigade order of the journal's day and view
    QMenu* PopupMenu1;
    QAction* N21;
    QAction* RevisionItem;  // "Справочники" → "Пересмотр расценок..."
    QMenuBar* MainMenu1;
    QAction* ExportDirItem;  // where the workbooks are written
    // "Месяц": the month's check and its closing, the change history (administrators)
    QAction *NMonth, *MonthCheckItem, *HistoryItem, *CalendarItem, *AccrualCodesItem, *ImportItem;
    QAction* T13Item;  // "Форма Т-13..." in the time sheet menu
    // the list's context menu: what made up the entry's amount, the entry's history
    QMenu* EntryMenu;
    QAction *EntryExplainItem, *EntryHistoryItem;
    QAction *N2, *N1, *N3, *N4, *N6, *N8, *N11, *N9, *N13, *N14, *N20, *N22, *N15, *N18, *N19, *N17, *N23, *N7, *N10, *N5;

    // Controls whose windows are not part of the program yet: present and disabled whatever the role.
    bool IsAvailable(QObject* control) const { return !m_unavailable.contains(control); }
    // Disables the unavailable controls again after the login has set the role's states.
    void ApplyAvailability();

    // Handlers
    void FormActivate();
    void DateTChange();
    void Button8Click();
    void RadioButtonClick(int no);
    void CBox1Click();
    void DBGrid2DblClick();
    void Button3Click();
    void Button4Click();
    void Button1Click();  // add an entry
    void Button2Click();  // change the current entry (also run by copy)
    void N21Click();      // copy the current entry
    void Button5Click();  // hours outside piecework of the date
    void Button6Click();  // pay of a painting operator
    void Button7Click();  // pay of an auxiliary worker
    void BrigadeButtonClick();  // a new brigade order
    void EntryExplainClick();  // the entry's amount from its norm tier and factors
    void EntryHistoryClick();  // every change of the entry

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildWindow();
    void OpenPay(journal::PayRole role);
    void CreateWindows();
    void SetShiftStyle(QRadioButton* rb, bool selected);
    // The selected view's query; a value outside 1..4 counts as 1.
    db::Dataset* SelectedQuery() const;
    void SetDateParams(const QDate& date);
    std::vector<db::Dataset*> ShiftQueries() const;
    QString m_person;  // the login of the person signed in; empty with a role's word
    QDate m_listDate;  // the date the shift queries were last read for
    QWidget* m_calendarPopup = nullptr;
    bool m_connected = false;
    bool m_copying = false;  // "Копия": the editor opens the current entry as a new one
    QSet<QObject*> m_unavailable;
};

extern TForm1* Form1;

// Whether the calendar makes date a day off; when the calendar cannot be read, Saturday and Sunday.
bool CalendarDayOff(const QDate& date);
