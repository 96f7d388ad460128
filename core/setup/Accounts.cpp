/*
 * Manages the server login roles of the program's users. It checks login names, turns a password
 * into a SCRAM-SHA-256 verifier on the client, and creates, re-passwords, drops and lists roles in
 * the program's four group roles. AddUser, SetPassword and DropUser each open a transaction, take
 * a transaction-scoped advisory lock, and repeat their checks under that lock. Each then runs one
 * CREATE, ALTER or DROP ROLE statement, whose only password text is the verifier, and commits.
 * Server errors the owner can act on come back as db::Refused in plain words. The statements are
 * built once and shared through AccountSql.
 */
#include "core/setup/Accounts.h"
#include "core/setup/Roles.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace app {

namespace {

// The namespace of the transaction-scoped advisory lock that serialises account changes (key 0).
constexpr int kAccountLockSpace = 7013;
constexpr int kMaxLoginBytes = 63;  // the server's NAMEDATALEN - 1

// The same list serves twice: as the IN set of the program's groups, and through array_position as
// their rank, so the earliest listed group wins.
const QString kGroupsList = QStringLiteral("'tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse'");

// The person's group role, administrators first when he is in several.
QString GroupOfRoleSql(const QString& role) {
    // %1 is the alias of the outer pg_roles row, which makes this a correlated subquery that
    // yields null when the role is in none of the groups. For example, a member of both
    // tabel_foremen and tabel_warehouse gets tabel_foremen, ranked 2 against 4.
    return QStringLiteral("(select g.rolname::text from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                          "where m.member = %1.oid and g.rolname in (%2) "
                          "order by array_position(array[%2], g.rolname::text) limit 1)")
        .arg(role, kGroupsList);
}

// Both ends of each range are inclusive.
bool InRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    for (const auto& [from, to] : ranges)
        if (c >= from && c <= to) return true;
    return false;
}

// Non-ASCII space characters: mapped to a space.
bool IsNonAsciiSpace(char32_t c) {
    return InRanges(c, {{0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}});
}

// Characters commonly mapped to nothing (soft hyphen, joiners, variation selectors, BOM).
bool MapsToNothing(char32_t c) {
    return InRanges(c, {{0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180D}, {0x200B, 0x200D},
                        {0x2060, 0x2060}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}});
}

// Characters that may not stand in a prepared password: controls, private use, non-characters,
// surrogates, characters inappropriate for plain text or changing the display, tags, unassigned.
bool IsProhibited(char32_t c) {
    // ASCII controls and DEL are caught here before the range table is scanned.
    if (c < 0x20 || c == 0x7F) return true;
    if (InRanges(c, {{0x0080, 0x009F}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x180E, 0x180E}, {0x2028, 0x2029},
                     {0x2061, 0x2063}, {0x206A, 0x206F}, {0xFFF9, 0xFFFD}, {0x1D173, 0x1D17A}, {0xE000, 0xF8FF},
                     {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}, {0xFDD0, 0xFDEF}, {0xD800, 0xDFFF}, {0x2FF0, 0x2FFB},
                     {0x0340, 0x0341}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}}))
        return true;
    if ((c & 0xFFFE) == 0xFFFE) return true;  // U+xxFFFE and U+xxFFFF of every plane
    // Anything that Qt's Unicode tables leave unassigned is also prohibited.
    return QChar::category(c) == QChar::Other_NotAssigned;
}

// Wraps an SQL identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString Quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The verifier as a string literal: only its own alphabet can stand inside the quotes.
QString VerifierLiteral(const QString& verifier) {
    static const QRegularExpression shape(
        QStringLiteral("^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/]+=*\\$[A-Za-z0-9+/]+=*:[A-Za-z0-9+/]+=*$"));
    // The pattern admits only digits, base64 characters and the separators $, : and =, so no quote
    // can end the literal early. Any other shape is a usage error, not a refusal.
    if (!shape.match(verifier).hasMatch()) throw db::UsageError(QStringLiteral("not a SCRAM verifier"));
    return QLatin1Char('\'') + verifier + QLatin1Char('\'');
}

void RequirePassword(const QString& password) {
    if (password.isEmpty()) throw db::Refused(QStringLiteral("Пароль не может быть пустым."));
}

void RequireLogin(const QString& login) {
    // LoginError returns an empty text for an acceptable login, so any non-empty message means a
    // refusal.
    if (const QString bad = LoginError(login); !bad.isEmpty()) throw db::Refused(bad);
}

void RequireCreateRole(db::Connection& conn) {
    db::Dataset q(conn, AccountSql().mayCreateRoles);
    q.open();
    // The query checks rolcreaterole or rolsuper for current_user. A missing row counts as having
    // no right.
    if (q.recordCount() == 0 || q.field(QStringLiteral("may")).asInt64() == 0)
        throw db::Refused(QStringLiteral("Учётными записями управляет владелец базы: у роли, под которой выполнено подключение, "
                                         "нет права создавать роли (CREATEROLE)."));
}

void LockAccounts(db::Connection& conn) {
    db::Dataset q(conn, AccountSql().lock);
    q.setParam(QStringLiteral("space"), kAccountLockSpace);
    // pg_advisory_xact_lock waits until no other transaction holds the same key pair and keeps the
    // lock until this transaction ends, so the caller must already be inside one.
    q.open();
}

// The program role of the person of that login, or a refusal when the login is no person of the program or one whose
// account the program must never touch.
Role RequirePerson(db::Connection& conn, const QString& login) {
    db::Dataset q(conn, AccountSql().person);
    q.setParam(QStringLiteral("login"), login);
    q.open();
    if (q.recordCount() == 0) throw db::Refused(QStringLiteral("Пользователя «%1» на сервере нет.").arg(login));
    const Role role = RoleOfGroup(q.field(QStringLiteral("grp")).asString());
    // The owner and superuser test comes before the group test, so such a role is refused even
    // when it belongs to a program group. "owner" covers current_user, session_user and the
    // database's owner.
    if (q.field(QStringLiteral("owner")).asInt64() != 0 || q.field(QStringLiteral("super")).asInt64() != 0)
        throw db::Refused(QStringLiteral("«%1» — владелец базы, текущая роль или суперпользователь, а не пользователь программы: "
                                         "его учётной записью программа не управляет.")
                              .arg(login));
    if (role == Role::None)
        throw db::Refused(QStringLiteral("«%1» не пользователь программы (не входит ни в одну из её групп ролей): "
                                         "его учётной записью программа не управляет.")
                              .arg(login));
    return role;
}

// The server's refusals of an account statement that the owner can mend, in his words.
[[noreturn]] void Rethrow(const db::DbError& e, const QString& login) {
    // Only the listed SQL states are translated, and each keeps the server's own text as detail.
    // Any other error is thrown again.
    const QString state = e.sqlState();
    if (state == QLatin1String("42710"))
        throw db::Refused(QStringLiteral("Пользователь «%1» уже есть на сервере.").arg(login), e.serverText());
    if (state == QLatin1String("42501"))
        throw db::Refused(QStringLiteral("Нет права управлять ролями на сервере."), e.serverText());
    if (state == QLatin1String("42704"))
        throw db::Refused(QStringLiteral("На сервере нет групп ролей программы: сначала выполните tabel --upgrade-db."), e.serverText());
    if (state == QLatin1String("42939"))
        throw db::Refused(QStringLiteral("Имя «%1» сервер оставляет за собой.").arg(login), e.serverText());
    if (state == QLatin1String("2BP01"))
        throw db::Refused(QStringLiteral("Пользователя «%1» нельзя удалить: у него есть объекты или права в базах сервера.").arg(login),
                          e.serverText());
    throw e;
}

void RunAccountStatement(db::Connection& conn, const QString& sql, const QString& login) {
    try {
        // Runs the finished statement text; by this point the login and group names are quoted and
        // the verifier has been checked.
        conn.executeDirect(sql);
    } catch (const db::ConnectionLost&) {
        // A lost connection is caught first and passed on unchanged, so it never reaches Rethrow.
        throw;
    } catch (const db::DbError& e) {
        Rethrow(e, login);
    }
}

}  // namespace

// Registers each statement under a fixed name; person and otherAdmins take :login as text. person
// yields one row per existing role with super, owner and grp. otherAdmins counts the
// administrators other than login that can log in and have not expired. persons lists members of
// any program group in byte order, with valid_until null for no or infinite expiry and otherwise
// ISO text without a zone.
AccountStatements::AccountStatements()
    : mayCreateRoles(add("accounts.may_create_roles",
                         QStringLiteral("select (rolcreaterole or rolsuper)::integer as may from pg_roles where rolname = current_user"))),
      person(add("accounts.person",
                 QStringLiteral("select r.rolsuper::integer as super, "
                                "(r.rolname = current_user or r.rolname = session_user "
                                " or r.oid = (select datdba from pg_database where datname = current_database()))::integer as owner, "
                                "%1 as grp from pg_roles r where r.rolname::text = :login")
                     .arg(GroupOfRoleSql(QStringLiteral("r"))),
                 {{QStringLiteral("login"), QStringLiteral("text")}})),
      otherAdmins(add("accounts.other_admins",
                      QStringLiteral("select count(*) as n from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                                     "join pg_roles r on r.oid = m.member "
                                     "where g.rolname = 'tabel_administrators' and r.rolcanlogin "
                                     "and (r.rolvaliduntil is null or r.rolvaliduntil > now()) and r.rolname::text <> :login"),
                      {{QStringLiteral("login"), QStringLiteral("text")}})),
      persons(add("accounts.persons",
                  QStringLiteral("select r.rolname::text as login, %1 as grp, r.rolcanlogin::integer as can_login, "
                                 "case when r.rolvaliduntil is null or r.rolvaliduntil = 'infinity' then null "
                                 "else to_char(r.rolvaliduntil, 'YYYY-MM-DD\"T\"HH24:MI:SS') end as valid_until "
                                 "from pg_roles r where exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                                 "where m.member = r.oid and g.rolname in (%2)) order by r.rolname::text collate \"C\"")
                      .arg(GroupOfRoleSql(QStringLiteral("r")), kGroupsList))),
      lock(add("accounts.lock", QStringLiteral("select pg_advisory_xact_lock(:space::integer, 0)"))) {}

const AccountStatements& AccountSql() {
    // A function-local static, built on the first call (once, even across threads) and shared
    // afterwards.
    static const AccountStatements statements;
    return statements;
}

QStringList AccountRoleNames() {
    return {QStringLiteral("administrators"), QStringLiteral("foremen"), QStringLiteral("planners"), QStringLiteral("warehouse")};
}

Role RoleOfAccountName(const QString& name) {
    // Only the four names are accepted, and each maps through its tabel_ group: "foremen" goes to
    // RoleOfGroup("tabel_foremen").
    return AccountRoleNames().contains(name) ? RoleOfGroup(QStringLiteral("tabel_") + name) : Role::None;
}

QString AccountNameOf(Role role) {
    // Reverses RoleOfAccountName by trying each name. A role that no name maps to gives a null
    // QString.
    for (const QString& name : AccountRoleNames())
        if (RoleOfAccountName(name) == role) return name;
    return QString();
}

// The tests run in order and the first failure wins: empty, then the pattern, then the byte
// length, then the reserved names. "Ivan" fails the pattern; "pg_admin" passes the pattern but is
// reserved. The pattern allows ASCII only, so bytes equal characters in the length test.
QString LoginError(const QString& login) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (login.isEmpty()) return QStringLiteral("Не указано имя пользователя.");
    if (!plain.match(login).hasMatch())
        return QStringLiteral("Имя пользователя «%1» недопустимо: только строчные латинские буквы, цифры и «_», "
                              "и не цифра первой.")
            .arg(login);
    if (login.toUtf8().size() > kMaxLoginBytes)
        return QStringLiteral("Имя пользователя длиннее %1 знаков: сервер его обрезал бы.").arg(kMaxLoginBytes);
    if (login.startsWith(QLatin1String("pg_")) || login == QLatin1String("public") || login == QLatin1String("none"))
        return QStringLiteral("Имя «%1» сервер оставляет за собой.").arg(login);
    return QString();
}

// Pure ASCII is returned unchanged. Otherwise non-ASCII spaces become U+0020, ignorable characters
// are dropped, and the result is NFKC-normalised. If that result holds a prohibited character or
// breaks the bidirectional rule, the original password is used unprepared rather than refused.
QString SaslPrep(const QString& password) {
    bool ascii = true;
    for (const QChar c : password) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return password;
    QList<uint> mapped;
    for (const uint c : password.toUcs4()) {
        if (IsNonAsciiSpace(c)) mapped << 0x20;
        else if (!MapsToNothing(c)) mapped << c;
    }
    const QString prepared =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(mapped.constData()), mapped.size()).normalized(QString::NormalizationForm_KC);
    const QList<uint> out = prepared.toUcs4();
    bool randAL = false, leftToRight = false;
    for (const uint c : out) {
        if (IsProhibited(c)) return password;
        const QChar::Direction d = QChar::direction(c);
        randAL = randAL || d == QChar::DirR || d == QChar::DirAL;
        leftToRight = leftToRight || d == QChar::DirL;
    }
    // If any right-to-left character is present, there may be no left-to-right one, and both ends
    // must be right-to-left. A Hebrew word ending in a digit fails the last test and falls back to
    // the original password.
    if (randAL) {
        const auto isRandAL = [](uint c) { return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL; };
        if (leftToRight || !isRandAL(out.first()) || !isRandAL(out.last())) return password;
    }
    return prepared;
}

// PBKDF2 with HMAC-SHA-256, limited to its first block. U1 is the MAC of the salt plus block index
// 1, each following U is the MAC of the previous one, and the result is their XOR, 32 bytes. With
// iterations of 1 or less, only U1 is returned.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\0\0\0\1", 4));  // the first (and only) block
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        // reset clears the message data but keeps the password as the key.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k) out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

QString ScramVerifier(const QString& password, const QByteArray& salt, int iterations) {
    // SaslPrep runs before UTF-8 encoding, so non-ASCII passwords that prepare successfully and
    // are NFKC-equivalent derive the same key.
    const QByteArray salted = Pbkdf2Sha256(SaslPrep(password).toUtf8(), salt, iterations);
    const QByteArray clientKey = QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha256);
    // Only the iteration count, the salt, StoredKey (the SHA-256 of the HMAC of "Client Key") and
    // ServerKey go into the verifier. Both HMACs are keyed by the salted password.
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha256);
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()), QString::fromLatin1(serverKey.toBase64()));
}

QString ScramVerifier(const QString& password) {
    quint32 words[4];
    // Each call draws a fresh 16-byte salt from the system generator, so the same password gives a
    // different verifier every time. The iteration count is left to the declared default.
    QRandomGenerator::system()->fillRange(words);
    return ScramVerifier(password, QByteArray(reinterpret_cast<const char*>(words), sizeof words));
}

void CheckNewUser(db::Connection& conn, const QString& login, Role role) {
    RequireLogin(login);
    if (role == Role::None)
        throw db::Refused(QStringLiteral("Неизвестная роль: возможно %1.").arg(AccountRoleNames().join(QStringLiteral(", "))));
    RequireCreateRole(conn);
    db::Dataset q(conn, AccountSql().person);
    q.setParam(QStringLiteral("login"), login);
    q.open();
    // Within AddUser this check runs under the account lock. A role created by other means after
    // the check still fails at CREATE ROLE and is reported through Rethrow.
    if (q.recordCount() > 0) throw db::Refused(QStringLiteral("Пользователь «%1» уже есть на сервере.").arg(login));
}

Role CheckPerson(db::Connection& conn, const QString& login) {
    RequireLogin(login);
    RequireCreateRole(conn);
    return RequirePerson(conn, login);
}

void AddUser(db::Connection& conn, const QString& login, Role role, const QString& password) {
    RequirePassword(password);
    // The verifier is derived before the transaction opens, so the lock is not held during the
    // iterated hashing.
    const QString verifier = VerifierLiteral(ScramVerifier(password));
    db::Transaction tx(conn);
    // The lock is taken before the checks, so two concurrent account changes through these
    // functions each see the other's result.
    LockAccounts(conn);
    CheckNewUser(conn, login, role);
    RunAccountStatement(
        conn, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3").arg(Quoted(login), verifier, Quoted(GroupOf(role))), login);
    tx.commit();
}

void SetPassword(db::Connection& conn, const QString& login, const QString& password) {
    RequirePassword(password);
    const QString verifier = VerifierLiteral(ScramVerifier(password));
    db::Transaction tx(conn);
    LockAccounts(conn);
    CheckPerson(conn, login);
    RunAccountStatement(conn, QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(Quoted(login), verifier), login);
    tx.commit();
}

void DropUser(db::Connection& conn, const QString& login) {
    db::Transaction tx(conn);
    LockAccounts(conn);
    // Dropping an administrator requires another administrator who can still log in. The count
    // runs under the account lock, so two concurrent drops cannot each count the other as the one
    // remaining.
    if (CheckPerson(conn, login) == Role::Administrators) {
        db::Dataset others(conn, AccountSql().otherAdmins);
        others.setParam(QStringLiteral("login"), login);
        others.open();
        if (others.field(QStringLiteral("n")).asInt64() == 0)
            throw db::Refused(QStringLiteral("«%1» — последний администратор, который может войти: без него учётными записями "
                                             "и закрытием месяцев некому будет управлять. Сначала создайте другого администратора.")
                                  .arg(login));
    }
    RunAccountStatement(conn, QStringLiteral("DROP ROLE %1").arg(Quoted(login)), login);
    tx.commit();
}

std::vector<Account> ListUsers(db::Connection& conn) {
    db::Dataset q(conn, AccountSql().persons);
    q.open();
    std::vector<Account> out;
    // Produces one Account per member of a program group, in the query's byte order.
    for (q.first(); !q.eof(); q.next()) {
        Account a;
        a.login = q.field(QStringLiteral("login")).asString();
        a.role = RoleOfGroup(q.field(QStringLiteral("grp")).asString());
        a.canLogin = q.field(QStringLiteral("can_login")).asInt64() != 0;
        const QString until = q.field(QStringLiteral("valid_until")).asString();
        // validUntil is set only when the role has a finite expiry; otherwise it keeps the value
        // Account gives it.
        if (!until.isEmpty()) a.validUntil = QDateTime::fromString(until, Qt::ISODate);
        out.push_back(a);
    }
    return out;
}

}  // namespace app
