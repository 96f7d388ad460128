/*
 * Maps each of the program's four roles to its server group role and back. The reverse lookup
 * scans the forward mapping, so the two directions cannot disagree.
 */
#include "core/setup/Roles.h"

namespace app {

QString GroupOf(Role role) {
    switch (role) {
    case Role::Administrators: return kGroupAdministrators;
    case Role::Foremen: return kGroupForemen;
    case Role::Planners: return kGroupPlanners;
    case Role::Warehouse: return kGroupWarehouse;
    default: return QString();
    }
}

Role RoleOfGroup(const QString& group) {
    // Role::None is not scanned, so an empty or unknown name falls through to Role::None.
    for (const Role r : {Role::Administrators, Role::Foremen, Role::Planners, Role::Warehouse})
        if (group == GroupOf(r)) return r;
    return Role::None;
}

QStringList AllGroups() { return {kGroupAdministrators, kGroupForemen, kGroupPlanners, kGroupWarehouse}; }

}  // namespace app
