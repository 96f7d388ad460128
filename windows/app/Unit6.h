#pragma once
// The data module: the program's one database connection and the datasets the windows share.
#include "db/ConnectionString.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/setup/Settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TDataModule6 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule6(QObject* parent = nullptr);
    ~TDataModule6() override;

    db::Connection ADO_DB;
    // The standby the settings name for the reads of ended months (none when they name none).
    std::optional<app::ConnectionOptions> Standby;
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

    // The shift query of a view 1..4; any other value counts as 1.
    db::Dataset* SmenaQuery(int smenaNo) const;
    // The shift-time-sheet query of shift 1..3.
    db::Dataset* HTabelQuery(int smena) const;

    QString NormalizeDecimal(const QString& text);
};

// The one data module of the running program (set while it exists).
extern TDataModule6* DataModule6;

namespace app {
inline const QString kPersonalFlag = QStringLiteral("--personal");

// How the window mode connects: with "--personal" among the arguments, or personal=true in the
// settings, a person signs in with his own login; the other arguments are the database and the server.
struct WindowStart {
    bool personal = false;
    QStringList positional;
    Settings settings;
    // The options of the shared account, or of the person when a user is given.
    ConnectionOptions options(const QString& user = QString(), const QString& password = QString()) const {
        return ConnectionOptionsOf(positional, settings, user, password);
    }
};
WindowStart WindowStartOf(const QStringList& args);

// Shows "Подключение к БД отсутсвует!!!" with the database, the server and, in one Russian line, where
// the server is set; the reason (the driver's or server's words) as the box's details.
void ShowNoConnection(const ConnectionOptions& options, const QString& reason);
// Shows the settings file's error when it has one; answers whether the settings can be used.
bool SettingsUsable(const Settings& settings);

// Closes, configures and opens the data module's connection as the shared account, from the positional
// arguments and the settings. On failure shows "Подключение к БД отсутсвует!!!" and answers false.
bool ConnectDataModule(TDataModule6& dm, const QStringList& args);
}  // namespace app
