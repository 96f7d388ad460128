#pragma once
// The operation kind dialog: the name of a new kind, or the new name of an existing one.
#include "windows/ui/LazyWindow.h"
#include <QDialog>

class QLineEdit;
class QPushButton;

// Opened by the kinds list: Tag 1 creates a kind (NewKind), Tag 2 renames the kind KindId (RenameKind). On a stored name the list is read again and the dialog closes (Accepted).
class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // A new kind, shown modally.
    void NewKind();
    // A new name for the kind, shown modally with its present name.
    void RenameKind(qint64 kindId, const QString& name);

    int Tag = 1;
    qint64 KindId = 0;  // the kind being renamed (Tag 2)

    QLineEdit* Edit1;
    QPushButton *Button1, *Button2;

    // Handlers
    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern ui::LazyWindow<TForm9> Form9;
