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

// The count statement (column cnt) of the kinds whose name, upper-cased, equals :vid; the kind
// :exclude does not count. The name is bound, never written into the text.
const db::Statement& KindCountSql();
// Its parameters: the typed name upper-cased with the user's locale, and the kind being renamed
// (0: none, a new kind).
db::Params KindCountParams(const QString& name, qint64 excludeId);

// The name is stored as given (the dialog trims it); answers the new kind's id.
qint64 AddKind(db::Connection& conn, const QString& name);
void RenameKind(db::Connection& conn, qint64 id, const QString& name);

// Deletes a kind that no operation uses; a kind still used by operations stays (refused, db::Refused),
// since the journal finds its entries' operations through their kind. Answers false when already gone.
bool DeleteKind(db::Connection& conn, qint64 id);

}  // namespace refbooks
