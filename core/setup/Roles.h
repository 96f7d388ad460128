#pragma once
// The server's group roles of the program's four roles. With personal accounts every person is a
// login role that is a member of one of them, and the program takes his role from it.
#include "core/setup/Version.h"

#include <QString>
#include <QStringList>

namespace app {

inline const QString kGroupAdministrators = QStringLiteral("tabel_administrators");
inline const QString kGroupForemen = QStringLiteral("tabel_foremen");
inline const QString kGroupPlanners = QStringLiteral("tabel_planners");
inline const QString kGroupWarehouse = QStringLiteral("tabel_warehouse");

// The group role of a program role; empty for Role::None.
QString GroupOf(Role role);
// The program role of a group role's name; Role::None for any other name.
Role RoleOfGroup(const QString& group);
// The four group roles, administrators first.
QStringList AllGroups();

}  // namespace app
