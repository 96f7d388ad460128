#pragma once
// The worker card: adds a worker or changes one.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    int Tag = 1;           // 1 add, 2 change
    qint64 PersonId = 0;   // the worker being changed

    QLineEdit* Edit1;
    QLineEdit* EditRate;  // the grade rate, rubles per hour; blank: none (read from the book on showing)
    QComboBox *LCB_department, *LCB_staffpos, *LCB_roles;
    QPushButton *Button1, *Button2;
    db::Dataset *department, *staffpos, *roles;

    // Re-reads the three lookup tables; each box keeps the entry it showed when it is still there.
    void ReopenLookups();
    // Shows the worker's stored department text in the department box, so that saving a changed
    // name keeps it; a text that names no department is offered as it is.
    void ShowPost(const QString& post);

    // Handlers
    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

extern ui::LazyWindow<TForm2> Form2;
