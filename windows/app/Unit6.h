#pragma once
// The data module: the program's one database connection and the datasets the windows share.
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TDataModule6 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule6(QObject* parent = nullptr);
    ~TDataModule6() override;

    db::Connection ADO_DB;
    // The separator the database expects in numbers written into statements (from accounts_dep.ver).
    QString DecimalSep;
    // Marks the staging rows this running program writes (auxiliary workers of an entry), so that
    // no other client's window lists, saves or drops them. New for every start.
    QString StagingOwner;

    db::Dataset* Workers;
    db::Dataset* Control;  // scratch query: a caller sets its statement, opens, reads, closes
    db::Dataset* Izdel;
    db::Dataset* Oper;     // the price list
    db::Dataset* Vid_oper;
    db::Dataset* Smena1;
    db::Dataset* Smena2;
    db::Dataset* Smena3;
    db::Dataset* Smena4;
    db::Dataset* H_Tabel_1;
    db::Dataset* H_Tabel_2;
    db::Dataset* H_Tabel_3;

    db::Command Oper_del;
    // scratch commands: a caller sets the text of a statement it has built and executes it
    db::Command DelSmena, H_Tabel_ins, SQL_exec, Oper_ins, Oper_ed;

    // The shift query of a view 1..4; any other value counts as 1.
    db::Dataset* SmenaQuery(int smenaNo) const;
    // The shift-time-sheet query of shift 1..3.
    db::Dataset* HTabelQuery(int smena) const;

    // Runs a count statement whose column is cnt; above 0 shows the message as an error and answers true.
    bool CheckExists(const QString& sql, const QString& message);
    // The same with the statement's named parameters bound (every typed text goes this way).
    bool CheckExists(const QString& sql, const db::Params& params, const QString& message);
    QString NormalizeDecimal(const QString& text);

    static QString SmenaSql(int smena);
    static QString HTabelSql(int smena);
    static QString OperSql();
};

// The one data module of the running program (set while it exists).
extern TDataModule6* DataModule6;

namespace app {
// Closes, configures and opens the data module's connection from the positional arguments.
// On failure shows "Подключение к БД отсутсвует!!!" and answers false.
bool ConnectDataModule(TDataModule6& dm, const QStringList& args);
}  // namespace app
