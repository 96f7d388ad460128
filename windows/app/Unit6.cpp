/*
 * Owns the program's single database connection and builds every shared dataset on it as a child,
 * publishing itself through the global DataModule6. The app functions turn the settings file and
 * the command line into a WindowStart and open that connection as the shared account.
 * ConnectDataModule checks the settings, then the arguments, then reopens the connection, and
 * records the standby options only after the open succeeds. Each failure shows one message box and
 * returns false.
 */
#include "windows/app/Unit6.h"
#include "core/setup/Standby.h"
#include "windows/ui/Messages.h"
#include "db/SqlText.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "core/journal/Statements.h"
#include "core/refbooks/Statements.h"
#include "core/timesheets/MonthSheet.h"

#include <QUuid>

TDataModule6* DataModule6 = nullptr;

TDataModule6::TDataModule6(QObject* parent) : QObject(parent) {
    // Every dataset made here is bound to ADO_DB and parented to the module, so the destructor's
    // findChildren reaches all of them.
    auto make = [this](const db::Statement& sql) { return new db::Dataset(ADO_DB, sql, this); };
    Workers = make(refbooks::Sql().workers);
    // Built without a statement: each caller sets its own before opening.
    Control = new db::Dataset(ADO_DB, this);
    Izdel = make(refbooks::Sql().products);
    Oper = make(refbooks::Sql().priceList);
    Vid_oper = make(refbooks::Sql().kinds);
    Smena1 = make(journal::Sql().view1);
    Smena2 = make(journal::Sql().view2);
    Smena3 = make(journal::Sql().view3);
    Smena4 = make(journal::Sql().view4);
    H_Tabel_1 = make(timesheets::ShiftSheetSql(1));
    H_Tabel_2 = make(timesheets::ShiftSheetSql(2));
    H_Tabel_3 = make(timesheets::ShiftSheetSql(3));
    // A new random value on each construction, written without braces.
    StagingOwner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DataModule6 = this;
}

TDataModule6::~TDataModule6() {
    // Clears the global only while it still points at this module.
    if (DataModule6 == this) DataModule6 = nullptr;
    // the datasets are children: close them before the connection goes
    for (db::Dataset* d : findChildren<db::Dataset*>()) d->close();
}

// Any value other than 2, 3 or 4 gives the first view; 0 and 7 both return Smena1.
db::Dataset* TDataModule6::SmenaQuery(int smenaNo) const {
    switch (smenaNo) {
    case 2: return Smena2;
    case 3: return Smena3;
    case 4: return Smena4;
    default: return Smena1;
    }
}

// Likewise, 1, 0 or 4 all return H_Tabel_1.
db::Dataset* TDataModule6::HTabelQuery(int smena) const {
    switch (smena) {
    case 2: return H_Tabel_2;
    case 3: return H_Tabel_3;
    default: return H_Tabel_1;
    }
}

// Uses DecimalSep as the version check last set it; it stays empty until that check has run.
QString TDataModule6::NormalizeDecimal(const QString& text) { return db::NormalizeDecimal(text, DecimalSep); }

namespace app {

WindowStart WindowStartOf(const QStringList& args) {
    WindowStart start;
    start.settings = ReadSettings();
    start.positional = args;
    // removeAll strips every copy of the flag, leaving the database and the server as positional
    // arguments. For example, {"--personal", "base", "srv"} becomes {"base", "srv"} with personal
    // true.
    start.personal = start.positional.removeAll(kPersonalFlag) > 0 || start.settings.personal;
    return start;
}

void ShowNoConnection(const ConnectionOptions& options, const QString& reason) {
    // what to do, in one line; the driver's own words (often English) only as the box's details
    ShowMessage(QStringLiteral("Подключение к БД отсутсвует!!!\nБаза данных «%1» на сервере «%2» недоступна: укажите сервер "
                               "(server=) и базу (database=) в файле настроек /etc/xdg/tabel/tabel.conf или "
                               "~/.config/tabel/tabel.conf, либо в строке запуска: tabel <база> <сервер>.")
                        .arg(options.database, options.server) +
                    kDetailMark + reason,
                QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
}

bool SettingsUsable(const Settings& settings) {
    if (settings.error.isEmpty()) return true;
    ShowMessage(settings.error, QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
    return false;
}

bool ConnectDataModule(TDataModule6& dm, const QStringList& args) {
    const WindowStart start = WindowStartOf(args);
    if (!SettingsUsable(start.settings)) return false;
    // Built before the argument check so that the refusal message can name the database and the
    // server.
    const ConnectionOptions options = start.options();
    const QString refused = ConnectionArgumentsError(start.positional);
    if (!refused.isEmpty()) {
        // nothing was tried: the arguments themselves are wrong, said as they are
        ShowMessage(QStringLiteral("Подключение к БД отсутсвует!!!\nБаза данных «%1» на сервере «%2»: %3")
                        .arg(options.database, options.server, refused),
                    QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
        return false;
    }
    QString reason;
    try {
        // Closing first means a repeated call reconnects from a closed state.
        dm.ADO_DB.close();
        dm.ADO_DB.open(BuildConnectionString(options));
        // Set only after the open succeeds; when the open throws, Standby keeps its earlier value.
        dm.Standby = StandbyOptionsOf(options, start.settings);
        return true;
    } catch (const db::DbError& e) {
        reason = e.serverText().simplified();
    } catch (const std::exception& e) {
        // Covers failures that are not database errors, such as building the connection string;
        // the text becomes the box's details like the server's words.
        reason = QString::fromUtf8(e.what()).simplified();
    }
    ShowNoConnection(options, reason);
    return false;
}

}  // namespace app
