#pragma once
// Personal accounts: every person is a server login role in one of the program's four group roles.
// The database owner creates them, sets their passwords, drops them and lists them. The password
// never reaches the server: the client computes its SCRAM-SHA-256 verifier and sends that.
#include "core/setup/Version.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Connection; }

namespace app {

// The words of the command line for the program roles: administrators, foremen, planners, warehouse.
QStringList AccountRoleNames();
// The program role of such a word; Role::None for any other.
Role RoleOfAccountName(const QString& name);
// The word of a program role; empty for Role::None.
QString AccountNameOf(Role role);

// Why a login cannot be a person's account name (not a plain lower-case name of at most 63 bytes, or
// one the server reserves), or an empty text when it can.
QString LoginError(const QString& login);

// The password as the server's SCRAM code prepares it (SASLprep): non-ASCII spaces become spaces,
// characters that map to nothing go, the rest is NFKC-normalised; a password with prohibited
// characters is used as it stands. Pure ASCII is never changed. Approximated: "unassigned" and the
// right-to-left rule follow Qt's Unicode tables, newer than the profile's Unicode 3.2, so a password
// holding a character assigned since then (and also needing a mapping) may be prepared differently
// from the server's client library and then fail to log in; the normalisation is Qt's NFKC.
QString SaslPrep(const QString& password);
// PBKDF2 with HMAC-SHA-256, one 32-byte block.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
// The verifier the server stores for the password: SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>.
QString ScramVerifier(const QString& password, const QByteArray& salt, int iterations = 4096);
// The same with a fresh random 16-byte salt.
QString ScramVerifier(const QString& password);

struct Account {
    QString login;
    Role role = Role::None;  // from his group role (administrators first when he is in several)
    bool canLogin = false;
    QDateTime validUntil;    // invalid when the password never expires
};

// The checks of AddUser (a plain new login, a known role, a caller who may create roles) and of
// SetPassword and DropUser (a caller who may manage roles, one of the program's persons), for a
// caller that asks for the password only once it knows the account can be changed.
void CheckNewUser(db::Connection& conn, const QString& login, Role role);
// CheckPerson answers the person's program role.
Role CheckPerson(db::Connection& conn, const QString& login);

// Creates the person's login role with the password's verifier, a member of the role's group.
// Refuses (db::Refused, nothing created) a login that is not a plain name, an existing login, an empty
// password, Role::None, and a caller who may not create roles.
void AddUser(db::Connection& conn, const QString& login, Role role, const QString& password);
// Sets a person's password. Refuses anyone who is not one of the program's persons (the owner, the
// server's own roles, the roles of other systems) and an empty password.
void SetPassword(db::Connection& conn, const QString& login, const QString& password);
// Drops a person's login role; the history keeps his name as text. Refuses anyone who is not one of
// the program's persons, and the last administrator who can log in.
void DropUser(db::Connection& conn, const QString& login);
// The program's persons, by login.
std::vector<Account> ListUsers(db::Connection& conn);

// The statements of the accounts.
struct AccountStatements : db::StatementList {
    AccountStatements();
    const db::Statement& mayCreateRoles;  // may: 1 when the caller may create and drop roles
    const db::Statement& person;          // a role by name: its group, whether it is the owner or a superuser
    const db::Statement& otherAdmins;     // administrators who can log in, besides :login
    const db::Statement& persons;         // every member of the four groups
    const db::Statement& lock;            // serialises the account changes of one database
};
const AccountStatements& AccountSql();

}  // namespace app
