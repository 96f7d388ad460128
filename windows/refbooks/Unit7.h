#pragma once
// The product card: adds a product or changes one.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    int Tag = 1;            // 1 add, 2 change
    qint64 ProductId = 0;   // the product being changed

    QLineEdit *Edit1, *Edit2;   // "Марка", "Расценка"
    QComboBox* cb_item;         // the nomenclature group, keyed on its id
    QPushButton *Button1, *Button2;
    db::Dataset* item;          // the groups a product may be put in

    // Opens the group list and fills the box. A new product (Tag 1) is offered the group the box
    // showed last (the last one it showed at all); a product being changed (Tag 2) shows its own group
    // current, listed and chosen even when it is no longer offered, and no group when it has none (0).
    void OpenItems(qint64 current = 0);
    void CloseItems();
    // Selects the group with this id; none when it is 0 or not offered.
    void SetGroupKey(qint64 id);
    qint64 GroupKey() const;

    // Handlers
    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    qint64 m_lastGroup = 0;  // the group a new product is offered
};

extern ui::LazyWindow<TForm7> Form7;
