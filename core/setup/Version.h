#pragma once
// The program's build stamp, the login words and the version check against accounts_dep.ver.
#include <QString>

namespace db { class Connection; }

namespace app {

struct BuildStamp {
    int date = 0;  // year*10000 + month*100 + day of the build
    int time = 0;  // seconds after midnight of the build
};
// Fixed when the program is built.
BuildStamp ProgramBuildStamp();

enum class Role { None, Foremen, Planners, Warehouse, Administrators };
// The role of a login word, compared exactly after trimming the blanks around it.
Role RoleOf(const QString& word);
// The role as the server shows it beside the session (application_name).
QString SessionName(Role role);
inline const QString kForemenWord = QStringLiteral("lunetra");

// The refusals of the version check: the database has seen a newer program; the check could not be
// made (no table, no row, no right to read or write it), followed on the next line by why.
inline const QString kNewerProgramText = QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.");
inline const QString kVersionUncheckedText =
    QStringLiteral("Не удалось проверить версию программы по базе данных, работа невозможна.");
// Raises the recorded version to this build in one conditional update (so two newer copies starting
// together cannot lose each other's write), then reads it back and compares. An empty table gets
// this build's stamp first. Answers the decimal separator the database expects; refuses (db::Refused)
// with one of the texts above, so that a check that could not be made never passes.
QString CheckVersion(db::Connection& conn, BuildStamp stamp);

}  // namespace app
