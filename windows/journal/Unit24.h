#pragma once
// The hours dialog: adds or changes one maintenance or average-piecework hour record (worker, group,
// kind of work, hours, night flag).
#include "windows/ui/LazyWindow.h"
#include "core/journal/Hours.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

class TForm24 : public QDialog {
    Q_OBJECT
public:
    explicit TForm24(QWidget* parent = nullptr);
    ~TForm24() override;

    int Tag = 0;          // 0 add, 1 change
    qint64 NomId = 0;     // the chosen group, 0 = none
    qint64 WorkerId = 0;  // the chosen worker, 0 = none
    // Set by the list before showing: its date and "Выходной"; in change mode the record as listed.
    QDate Date;
    bool Holiday = false;
    qint64 RecordId = 0;
    std::optional<journal::HourRecord> Original;

    QGroupBox* GroupBox1;
    QLineEdit *Edit1, *Edit2, *Edit6, *DBEdit1, *DBEdit2;
    QPushButton *Button3, *Button4, *Button1, *Button6;
    QComboBox* cb_type_work;
    QCheckBox* CBox1;
    db::Dataset* type_work;  // the kinds with their rates, opened by the list while the dialog shows

    // The kind box's key (vid_oper id; 0 when none is chosen) and choosing a kind by it.
    qint64 Kind() const;
    void SetKind(qint64 id);

    // Handlers
    void Button3Click();  // worker pick
    void Button4Click();  // group pick
    void Edit6Exit();     // the kind's rate, and the record's amount: its rate with the factors × the hours
    void Button1Click();  // save

private:
    void LoadKinds();
    // The chosen kind's rate as exact decimal text (empty when none).
    QString KindRate() const;
};

extern ui::LazyWindow<TForm24> Form24;
