#pragma once
// The one place every ODBC call's result is checked; the wide API only (UTF-16 both ways).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <QString>

namespace db {

// Throws DbError with the diagnostics of the handle when rc is not a success.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call);

inline const SQLWCHAR* ToSqlW(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }
inline QString FromSqlW(const SQLWCHAR* s, qsizetype len) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), len);
}

}  // namespace db
