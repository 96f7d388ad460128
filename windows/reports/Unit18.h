#pragma once
// The reports window: a period and a product kind, the four printed period reports in the preview,
// and the period's product list in a workbook.
#include "windows/ui/LazyWindow.h"
#include "core/reports/ProductList.h"
#include "core/setup/Version.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TForm18 : public QDialog {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    // The menu item "Сводные отчеты": the period becomes the previous calendar month of today, the
    // product kind keeps its last choice; shown modally.
    void OpenFor(const QDate& today);

    QDateEdit* DTPicker1;  // "с": the first day, included
    QDateEdit* DTPicker2;  // "по": the day after the last, excluded
    QGroupBox* RadioGroup1;  // "Вид продукции"
    QRadioButton *RadioButton0, *RadioButton1, *RadioButton2;  // "Все", "Готовая продукция", "Заготовки"
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;

    reports::ProductKind Kind() const;
    void SetKind(reports::ProductKind kind);
    // What the login's role may start: foremen and warehouse only the detailed product report;
    // warehouse sees finished products and cannot choose another kind.
    void ApplyRole(app::Role role);

    void Button4Click();  // "Отчет по рабочим"
    void Button1Click();  // "Детальный отчет по рабочим"
    void Button2Click();  // "Отчет по продукции"
    void Button3Click();  // "Детальный отчет по продукции"
    void Button6Click();  // the product list in Excel

private:
    QButtonGroup* m_kinds;
};

extern ui::LazyWindow<TForm18> Form18;
