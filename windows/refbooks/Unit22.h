#pragma once
// The norm editor: the quantity norms, piece prices and bonus percents of one operation in force today,
// edited in the grid; a change is stored as soon as the cell is left. Tiers from a later day are set as
// a price revision ("Пересмотр расценок...").
#include "windows/ui/LazyWindow.h"
#include "core/refbooks/Norms.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class NormModel;

// Opened by the price list's double click with "Цены" ticked: OpenFor(the current operation's id),
// then shown modally. The grid's last line (marked "*") takes a new norm row. "Сохранить" (also Enter,
// Esc and closing the window) re-reads the price list and keeps it on the same operation, so its
// "Цена (min)" and "Нормы (шт.)" are current. "Удалить" deletes the current norm row, never the last.
class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
    ~TForm22() override;

    // Filters the norm table to the operation's rows.
    void OpenFor(qint64 operId);
    // Types a value into a cell as the user would (row count() is the new row's line); answers
    // whether it was stored. Bad input shows why and changes nothing.
    bool EditCell(int row, int column, const QString& text);

    refbooks::NormTable norm;
    QTableView* DBGrid1;
    QPushButton *Button1, *Button2;
    QLabel* LabelSet;  // the day the tiers shown hold from

    // Handlers
    void Button1Click();
    void Button2Click();

    void reject() override;

private:
    NormModel* m_model;
};

extern ui::LazyWindow<TForm22> Form22;
