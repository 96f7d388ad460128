#pragma once
// Statements behind the operation kinds: the reserved kinds, the name check without regard to
// letter case, adding, renaming and deleting a kind.
#include "db/Params.h"
#include "db/Statement.h"

#include <QString>

namespace db { class Connection; }

namespace refbooks {

// The reserved ids of maintenance work and average-piecework time (7777, 7778, 7782, 7783): kinds and
// operations with these ids are neither changed nor picked.
bool IsLockedReserved(qint64 id);
// 7777, 7778 and 7782 are not deleted either (7783 may be).
bool IsUndeletableReserved(qint64 id);

// How many kinds other than excludeId (0: none, a new kind) bear the name, compared without case.
// The comparison is the program's own, so that it does not depend on the server's character
// classification (a database with LC_CTYPE=C upper-cases no Cyrillic letter).
qint64 CountKindsNamed(db::Connection& conn, const QString& name, qint64 excludeId);

// The name is stored as given (the dialog trims it); answers the new kind's id.
qint64 AddKind(db::Connection& conn, const QString& name);
void RenameKind(db::Connection& conn, qint64 id, const QString& name);

// Deletes a kind that no operation uses; a kind still used by operations stays (refused, db::Refused),
// since the journal finds its entries' operations through their kind. Answers false when already gone.
bool DeleteKind(db::Connection& conn, qint64 id);

}  // namespace refbooks
