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

struct VersionResult {
    bool refused = false;  // the database has seen a newer program
    bool failed = false;   // the check could not be made (no table, no right to read or write it)
    QString reason;        // why it failed, for the user
    QString delim;         // the decimal separator the database expects
};
// Raises the recorded version to this build in one conditional update (so two newer copies starting
// together cannot lose each other's write), then reads it back and compares. An empty table gets
// this build's stamp first. Never lets a check that could not be made pass.
VersionResult CheckVersion(db::Connection& conn, BuildStamp stamp);

}  // namespace app
