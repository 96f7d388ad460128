#pragma once
// The brigade order: one operation's output of a day and shift done by a brigade, its members with
// their hours and КТУ, the method of the split with a live preview of every share, save and delete.
#include "windows/ui/LazyWindow.h"
#include "core/journal/Brigade.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TForm48 : public QDialog {
    Q_OBJECT
public:
    explicit TForm48(QWidget* parent = nullptr);
    ~TForm48() override;

    // What the openers ask. A new order of the date and shift (1..4), shown modally; the team panel of
    // the entry editor hands on its operation (operId 0: none yet) and its worker as the brigadier.
    struct Start {
        QDate date;
        int smena = 1;
        qint64 productId = 0, operId = 0;
        QString operText;
        db::Decimal basePrice;  // the operation's norm price as the price list gives it
        qint64 brigadierId = 0;
        QString brigadierName;
        int brigadierHours = 0;
    };
    void NewOrder(const Start& s);
    // The stored order, shown modally to be changed or deleted; false when it is gone.
    bool OpenOrder(qint64 orderId);

    qint64 OrderId = 0;  // 0: a new order
    qint64 ProductId = 0, OperId = 0;
    std::optional<db::Decimal> BasePrice;  // known once an operation is picked here
    db::Decimal PiecePrice;                // as the editor prices: base × day off × shift factor
    bool PricedDayOff = false;
    int PricedShift = 1;

    QDateEdit* DateEdit;
    QComboBox *ShiftBox, *MethodBox;
    QLineEdit *OperEdit, *ColorEdit, *PiecesEdit, *DefectsEdit;
    QPushButton *OperButton, *AddButton, *RemoveButton, *SaveButton, *DeleteButton, *ExitButton;
    QLabel *PriceLabel, *AmountLabel, *PreviewLabel;
    QTableWidget* Members;

    // Handlers
    void OperButtonClick();
    void AddButtonClick();
    void RemoveButtonClick();
    void SaveButtonClick();
    void DeleteButtonClick();
    // Recomputes the price for the date and shift, the amount and every share (the live preview).
    void UpdatePreview();

    // The order as the boxes hold it (the members' rates from the workers' book).
    journal::BrigadeDraft Draft() const;

private:
    void AddMemberRow(const journal::BrigadeMember& m);
    void SetBrigadier(int row);
    void Clear();
    void ApplyColourRule();
    std::vector<journal::BrigadeMember> m_members;  // names and rates as last read from the book
    bool m_filling = false;
};

extern ui::LazyWindow<TForm48> Form48;
