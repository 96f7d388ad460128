#pragma once
// The hourly pay of a painting operator, an auxiliary worker or a hanger, from a composition of other
// workers' output and hour records of the journal's date and shift.
#include "windows/ui/LazyWindow.h"
#include "core/journal/Painting.h"

#include <QDate>
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm33 : public QDialog {
    Q_OBJECT
public:
    explicit TForm33(QWidget* parent = nullptr);
    ~TForm33() override;

    // The journal's "Покраска" (painting operator) and "Бригада" (auxiliary worker): resets the window
    // for the role, the journal's date and shift view, and shows it modally. The caller re-reads its list
    // afterwards.
    void OpenFor(journal::PayRole role, const QDate& journalDate, int smenaNo);

    qint64 WorkerId = 0;  // the worker whose pay is computed; 0 = none chosen
    journal::PayRole Role = journal::PayRole::Painting;
    QDate JournalDate;
    int SmenaNo = 1;

    QGroupBox* GroupBox1;
    QLineEdit *Edit1, *Edit2, *DBEdit1, *DBEdit2;
    QLabel *Label5, *Label7, *LabelRole;
    ui::DbGrid* DBGrid1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
    db::Dataset* painting_temp;      // the composition list
    db::Dataset* painting_temp_sum;  // its totals

    // The price and the pay as shown (kopecks), recomputed after every change.
    journal::PayFigures Figures;

    void FormActivate();
    void Button3Click();  // choose the worker
    void Button4Click();  // "Покраска": the operation choice
    void Button6Click();  // "Навеска": the hanging role, then the operation choice
    void Button5Click();  // "Ср. сдельная": the average-piecework choice
    void Button7Click();  // remove an item
    void Button1Click();  // save
    void FormClose();
    // Re-reads the composition and its totals, then recomputes the price and the pay.
    void RefreshComposition();
    // Recomputes the price and the pay from the totals read and the hours box.
    void RecomputePay();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void SetChoiceEnabled(bool on);
    void ShowRole();
    journal::CompositionTotals m_totals;
};

extern ui::LazyWindow<TForm33> Form33;
