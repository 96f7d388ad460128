// Load test: simulated clients, each a thread with a session of its own, working for a given time on
// the factory data through the program's own core functions, with a monitor that samples the lock
// waits on the server. Foremen save, change and delete entries, save teams, keep hour records and pay
// painters on the workers of a few shops, so that the workers' locks are really contended;
// administrators accept entries, open the month sheets and rebuild them; one month is closed and
// opened again in the middle of the run. Afterwards every time-sheet cell of the months worked on is
// compared with its recomputation from the entries and hour records, and every entry and hour record
// the clients wrote, changed or deleted is looked for. Exit 0 only when nothing failed.
//   bench_load <database> <server> <clients> <seconds> [--workers N] [--think MS] [--admin-think MS] [--seed N]
#include "db/LocalZone.h"
#include "Timing.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "core/monthclose/MonthLock.h"
#include "core/monthclose/PreCloseCheck.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ReservedCodes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <memory>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using timesheets::SheetMonth;

// The months the clients write into; the second is closed and opened again during the run.
const SheetMonth kOpenMonth{3, 2024};
// Clients write into both months with equal chance; main closes this one at 40 % of the run and
// opens it again at 60 %, so writes made in between may be refused.
const SheetMonth kClosedMonth{4, 2024};

std::mutex g_print;
// The mutex keeps lines from different client threads and the monitor from mixing on stderr.
void Say(const QString& text) {
    std::lock_guard<std::mutex> hold(g_print);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// ---- what the clients work on ----------------------------------------------------------------------

struct Operation {
    // One priced operation: the product and operation ids and the lowest norm price found for the
    // pair.
    qint64 product = 0, oper = 0;
    db::Decimal price;
};

// main reads the pools once, and every client holds them by const reference for the whole run;
// workers are ordered by id, which the binary search in accept relies on.
struct Pools {
    std::vector<qint64> workers;  // the busy shops' workers
    std::vector<Operation> ops;
    std::vector<qint64> groups;  // nomenclature groups of hour records
    std::map<qint64, QString> kindRates;  // hour kind -> its rate, exact text
};

// Up to `workers` workers of the two shops, up to 40 operations and up to 10 groups, all with ids
// of 10000 and above, plus every hour kind with its rate.
Pools ReadPools(db::Connection& conn, int workers) {
    Pools p;
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select id from accounts_dep.person where s_staffpos_hl in ('Цех №1', 'Цех №2') order by id limit :n"));
    q.setParam(QStringLiteral("n"), workers);
    q.open();
    for (q.first(); !q.eof(); q.next()) p.workers.push_back(q.field(QStringLiteral("id")).asInt64());
    // Closed before the next setSql, because the same dataset runs three statements in turn.
    q.close();
    q.setSql(QStringLiteral("select o.i_id, o.id, min(n.price)::numeric(28,6) as price from accounts_dep.oper o "
                            "join accounts_dep.norm n on n.o_id = o.id where o.id >= 10000 and o.i_id >= 10000 "
                            "group by o.i_id, o.id order by o.id limit 40"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        p.ops.push_back({q.field(QStringLiteral("i_id")).asInt64(), q.field(QStringLiteral("id")).asInt64(),
                         db::Decimal::Of(q.field(QStringLiteral("price")))});
    q.close();
    q.setSql(QStringLiteral("select id from cmn_classifier.item where id >= 10000 and b_excluded = 0 order by id limit 10"));
    q.open();
    for (q.first(); !q.eof(); q.next()) p.groups.push_back(q.field(QStringLiteral("id")).asInt64());
    db::Dataset kinds(conn, journal::Sql().hourKinds);
    kinds.setParam(QStringLiteral("cnt"), 1);
    kinds.open();
    for (kinds.first(); !kinds.eof(); kinds.next())
        p.kindRates[kinds.field(QStringLiteral("id")).asInt64()] = kinds.field(QStringLiteral("price")).raw().toString();
    // At least four workers are needed because a team save picks up to two members who differ from
    // each other and from the entry's worker; with fewer than three workers that picking loop
    // would never end.
    if (p.workers.size() < 4 || p.ops.empty() || p.groups.empty() || p.kindRates.empty())
        throw std::runtime_error("the database holds no factory data (bench/load_factory.sh)");
    return p;
}

// ---- what each client records ----------------------------------------------------------------------

// An entry as its client last wrote it.
struct EntryFacts {
    // All whole numbers, because the drafts write integer text; CheckRows reads kol_vo as bigint
    // and compares with the defaulted ==.
    qint64 worker = 0, product = 0, oper = 0, kol = 0, brak = 0, hours = 0;
    int color = 0, smena = 0;
    QDate date;
    bool operator==(const EntryFacts&) const = default;
};
// An hour record as its client last wrote it (the rate is left out: the month's average-piecework
// rate is rewritten by the administrators).
struct HourFacts {
    // The hour kind and hours are compared; holiday and night are 0 or 1, as FactsOf and the
    // fatigue columns give them.
    qint64 worker = 0, group = 0, kind = 0, hours = 0;
    int holiday = 0, night = 0;
    QDate date;
    bool operator==(const HourFacts&) const = default;
};
// A team member's entry: written by SaveMembers, which answers only how many.
struct TeamKey {
    // The defaulted <=> makes the key usable in the std::map that CheckRows uses to count expected
    // member rows.
    qint64 worker = 0, product = 0, day = 0;  // day: the Julian day of the entry's date
    int smena = 0, color = 0;
    auto operator<=>(const TeamKey&) const = default;
};

struct Outcomes {
    // Only answered calls are timed; errors add to the counters alone, so the latencies never
    // include failures.
    std::vector<double> ms;  // every answered call: done or refused
    qint64 done = 0, refused = 0, errors = 0;
};

// Written by its own client thread only, and read by main only after every thread has been joined,
// so no lock is needed.
struct ClientLog {
    std::map<qint64, EntryFacts> entries;  // written and not deleted
    std::set<qint64> deletedEntries;
    std::map<qint64, HourFacts> hours;
    std::set<qint64> deletedHours;
    std::vector<TeamKey> team;
    std::map<QString, Outcomes> actions;
    std::map<QString, qint64> refusals;  // by kind
    std::vector<QString> errors;
};

// ---- one client ------------------------------------------------------------------------------------

struct RunSettings {
    QString connectionString;
    int thinkMs = 0, adminThinkMs = 1000;
    // Seed 0 means none was given; main replaces it before the clients are built.
    quint32 seed = 0;  // of the clients' random choices; client n draws from seed + n
};

class Client {
public:
    Client(int number, bool admin, const Pools& pools, const RunSettings& s, std::chrono::steady_clock::time_point end)
        : m_number(number), m_admin(admin), m_pools(pools), m_settings(s), m_end(end), m_random(s.seed + quint32(number)),
          m_owner(QStringLiteral("load-%1-%2").arg(QCoreApplication::applicationPid()).arg(number)) {}

    // A failed connection is logged as an error and ends the thread; after the deadline this
    // client's composition is dropped, and any error from that is ignored.
    void run() {
        try {
            m_conn.open(m_settings.connectionString);
            m_conn.setApplicationName(QStringLiteral("tabel (load %1 %2)").arg(m_admin ? "admin" : "foreman").arg(m_number));
        } catch (const std::exception& e) {
            m_log.errors.push_back(QStringLiteral("connect: ") + QString::fromUtf8(e.what()));
            return;
        }
        while (std::chrono::steady_clock::now() < m_end) {
            if (m_admin) adminStep();
            else foremanStep();
            const int think = m_admin ? m_settings.adminThinkMs : m_settings.thinkMs;
            // The pause is uniform from 0 to twice the think time, so it averages the think time;
            // with 1000 ms an administrator waits 0 to 2000 ms.
            if (think > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 2 * think)));
        }
        try {
            journal::DropComposition(m_conn, m_owner);
        } catch (const std::exception&) {
        }
    }
    ClientLog& log() { return m_log; }

private:
    // Both bounds are inclusive. any() needs a non-empty vector: ReadPools guarantees that for
    // workers, ops and groups, and accept returns before calling it on an empty list.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    template <class T>
    const T& any(const std::vector<T>& v) { return v[size_t(pick(0, int(v.size()) - 1))]; }
    qint64 worker() { return any(m_pools.workers); }
    QDate day() {
        // Either month with equal chance, then a day offset from 0 to days()-1; for March 2024 the
        // offset is 0..30.
        const SheetMonth& m = pick(0, 1) ? kOpenMonth : kClosedMonth;
        return m.first().addDays(pick(0, m.days() - 1));
    }

    // Runs one action: its time when the core answered (done or refused); a refusal counted by its kind,
    // anything else an error that fails the run.
    void act(const QString& name, const std::function<void()>& f) {
        Outcomes& o = m_log.actions[name];
        QElapsedTimer t;
        t.start();
        try {
            f();
            o.ms.push_back(t.nsecsElapsed() / 1e6);
            ++o.done;
        } catch (const db::Refused& r) {
            o.ms.push_back(t.nsecsElapsed() / 1e6);
            ++o.refused;
            ++m_log.refusals[RefusalKind(r.text())];
        } catch (const db::ConnectionLost& e) {
            fail(o, name, QStringLiteral("connection lost: ") + e.message());
        } catch (const db::DbError& e) {
            if (e.sqlState() == QLatin1String("TB001")) {  // the database refuses a closed month's rows
                o.ms.push_back(t.nsecsElapsed() / 1e6);
                ++o.refused;
                ++m_log.refusals[QStringLiteral("closed month")];
            } else if (e.sqlState() == QLatin1String("55P03")) {  // lock_timeout: the user is told to repeat
                o.ms.push_back(t.nsecsElapsed() / 1e6);
                ++o.refused;
                ++m_log.refusals[QStringLiteral("lock timeout")];
            } else {
                fail(o, name, QStringLiteral("%1 %2").arg(e.sqlState(), e.serverText()));
            }
        } catch (const std::exception& e) {
            fail(o, name, QString::fromUtf8(e.what()));
        }
    }
    void fail(Outcomes& o, const QString& name, const QString& what) {
        ++o.errors;
        const QString line = QStringLiteral("client %1, %2: %3").arg(m_number).arg(name, what);
        m_log.errors.push_back(line);
        Say(QStringLiteral("ERROR ") + line);
    }
    // The first matching fragment decides the kind; text that matches none is grouped under
    // "other: " plus its first 80 characters, so the summary stays short.
    static QString RefusalKind(const QString& text) {
        if (text.contains(QStringLiteral("уже заведена"))) return QStringLiteral("duplicate");
        if (text.contains(QStringLiteral("занята"))) return QStringLiteral("busy");
        if (text.contains(QStringLiteral("Месяц закрыт"))) return QStringLiteral("closed month");
        if (text.contains(QStringLiteral("другой пользователь"))) return QStringLiteral("changed or deleted by another user");
        if (text.contains(QStringLiteral("нет часов")) || text.contains(QStringLiteral("без часов")))
            return QStringLiteral("no hours");
        return QStringLiteral("other: ") + text.left(80);
    }

    // ---- foremen ----
    void foremanStep() {
        // Shares out of 100: entry add 28, change 18, delete 10, team 10, hours add 10, change 7,
        // delete 5, painting pay 12. Team save and painting pay time their two steps themselves.
        const int r = pick(1, 100);
        if (r <= 28) act(QStringLiteral("entry add"), [&] { addEntry(); });
        else if (r <= 46) act(QStringLiteral("entry change"), [&] { changeEntry(); });
        else if (r <= 56) act(QStringLiteral("entry delete"), [&] { deleteEntry(); });
        else if (r <= 66) teamSave();
        else if (r <= 76) act(QStringLiteral("hours add"), [&] { addHours(); });
        else if (r <= 83) act(QStringLiteral("hours change"), [&] { changeHours(); });
        else if (r <= 88) act(QStringLiteral("hours delete"), [&] { deleteHours(); });
        else paintingPay();
    }

    // Pieces 5..300 and rejects 0..2, so good pieces are always positive; hours 1..6, shift 1..3,
    // colour 0..2.
    journal::EntryDraft draft() {
        journal::EntryDraft d;
        const Operation& op = any(m_pools.ops);
        d.workerId = worker();
        d.productId = op.product;
        d.operId = op.oper;
        d.piecePrice = op.price;
        const int kol = pick(5, 300);
        d.kolVo = QString::number(kol);
        d.brak = QString::number(pick(0, 2));
        d.hours = QString::number(pick(1, 6));
        d.date = day();
        d.smena = pick(1, 3);
        d.color = pick(0, 2);
        return d;
    }
    // The draft's texts are turned back into integers, which works because draft() and changeEntry
    // write only integer texts.
    static EntryFacts FactsOf(const journal::EntryDraft& d) {
        return {d.workerId, d.productId, d.operId, d.kolVo.toLongLong(), d.brak.toLongLong(), d.hours.toLongLong(),
                d.color, d.smena, d.date};
    }
    // The entry as the editor reads it when it opens.
    journal::EntrySnapshot snapshot(qint64 id) {
        db::Dataset row(m_conn);
        row.setSql(QStringLiteral("select w_id, i_id, o_id, cena, kol_vo::numeric as kol_vo, brak, time, color, smena, data "
                                  "from accounts_dep.smena where id = :id"));
        row.setParam(QStringLiteral("id"), id);
        row.open();
        if (row.isEmpty()) throw std::runtime_error("an entry of this client is gone");
        return journal::SnapshotOf(row);
    }
    // One of this client's entries; with ordinaryOnly not a pay entry (a foreman changes the pieces of an
    // entry of an operation, not of a pay, whose price is the pay itself).
    qint64 ownEntry(bool ordinaryOnly = false) {
        if (m_log.entries.empty()) return 0;
        for (int tries = 0; tries < 5; ++tries) {
            auto it = m_log.entries.begin();
            std::advance(it, pick(0, int(m_log.entries.size()) - 1));
            if (!ordinaryOnly || !db::IsOneOf(it->second.oper, db::kReservedCodes)) return it->first;
        }
        return 0;
    }

    void addEntry() {
        const journal::EntryDraft d = draft();
        const qint64 id = journal::SaveEntry(m_conn, d);
        m_log.entries[id] = FactsOf(d);
    }
    // The snapshot read here goes in as the original, and the price comes from it, not from the
    // pool. Pieces and hours are drawn anew, and the rest is kept from the log.
    void changeEntry() {
        const qint64 id = ownEntry(true);
        // With no suitable entry an add is done instead, and its time is counted under "entry
        // change".
        if (id == 0) return addEntry();
        journal::EntryDraft d;
        const EntryFacts& was = m_log.entries[id];
        d.original = snapshot(id);
        d.workerId = was.worker;
        d.productId = was.product;
        d.operId = was.oper;
        d.piecePrice = d.original->price;
        d.kolVo = QString::number(pick(5, 300));
        d.brak = QString::number(was.brak);
        d.hours = QString::number(pick(1, 6));
        d.date = was.date;
        d.smena = was.smena;
        d.color = was.color;
        // now and then the entry moves to another worker or day, so that two workers' locks are taken
        if (pick(1, 4) == 1) d.workerId = worker();
        if (pick(1, 6) == 1) d.date = day();
        journal::SaveEntry(m_conn, d, id);
        // The log is updated only after SaveEntry returns; a refused save leaves the facts as they
        // were.
        m_log.entries[id] = FactsOf(d);
    }
    void deleteEntry() {
        const qint64 id = ownEntry();
        if (id == 0) return addEntry();
        // DeleteEntry answering false for this client's own entry is counted as an error.
        if (!journal::DeleteEntry(m_conn, id)) throw std::runtime_error("an entry of this client was already gone");
        m_log.entries.erase(id);
        m_log.deletedEntries.insert(id);
    }
    // A new entry and its team of one or two other workers of the shops.
    void teamSave() {
        journal::EntryDraft d = draft();
        qint64 id = 0;
        act(QStringLiteral("entry add"), [&] {
            id = journal::SaveEntry(m_conn, d);
            m_log.entries[id] = FactsOf(d);
        });
        if (id == 0) return;
        act(QStringLiteral("team save"), [&] {
            std::vector<qint64> members;
            // One or two members, each different from the others and from the entry's worker; the
            // loop draws again until it has enough.
            for (int n = pick(1, 2); int(members.size()) < n;) {
                const qint64 w = worker();
                if (w != d.workerId && std::find(members.begin(), members.end(), w) == members.end()) members.push_back(w);
            }
            const db::Decimal hours(d.hours.toLongLong());
            // The member rate comes from the price, the good pieces (pieces minus rejects) and the
            // hours; 120 pieces with 2 rejected gives 118.
            const db::Decimal rate = journal::MemberRate(d.piecePrice, db::Decimal(d.kolVo.toLongLong() - d.brak.toLongLong()), hours);
            for (const qint64 w : members) journal::StageMember(m_conn, m_owner, id, w, rate, hours);
            const int written = journal::SaveMembers(m_conn, m_owner, id, d.productId, d.date, d.smena, d.color);
            if (written != int(members.size())) throw std::runtime_error("the team save wrote another number of entries");
            // One key per member, which CheckRows uses to match the team-helper rows that
            // SaveMembers wrote, since SaveMembers returns only a count.
            for (const qint64 w : members) m_log.team.push_back({w, d.productId, d.date.toJulianDay(), d.smena, d.color});
        });
    }

    journal::HourDraft hourDraft() {
        journal::HourDraft d;
        d.workerId = worker();
        d.groupId = any(m_pools.groups);
        auto it = m_pools.kindRates.begin();
        std::advance(it, pick(0, int(m_pools.kindRates.size()) - 1));
        d.kind = it->first;
        d.kindRate = it->second;
        d.hours = QString::number(pick(1, 8));
        d.date = day();
        // Saturday and Sunday (dayOfWeek 6 and 7) are holidays; one record in five is a night
        // record.
        d.holiday = d.date.dayOfWeek() >= 6;
        d.night = pick(1, 5) == 1;
        return d;
    }
    static HourFacts FactsOf(const journal::HourDraft& d) {
        return {d.workerId, d.groupId, d.kind, d.hours.toLongLong(), d.holiday ? 1 : 0, d.night ? 1 : 0, d.date};
    }
    qint64 ownRecord() {
        if (m_log.hours.empty()) return 0;
        auto it = m_log.hours.begin();
        std::advance(it, pick(0, int(m_log.hours.size()) - 1));
        return it->first;
    }
    void addHours() {
        const journal::HourDraft d = hourDraft();
        m_log.hours[journal::AddHours(m_conn, d)] = FactsOf(d);
    }
    void changeHours() {
        const qint64 id = ownRecord();
        if (id == 0) return addHours();
        // the dialog reads the record when it opens
        db::Dataset row(m_conn);
        row.setSql(QStringLiteral("select id, id_p, id_nom, id_o, cnt, price, i_holiday, i_night, d_date from accounts_dep.fatigue where id = :id"));
        row.setParam(QStringLiteral("id"), id);
        row.open();
        if (row.isEmpty()) throw std::runtime_error("an hour record of this client is gone");
        // As in the dialog, the date, night and holiday are kept from the stored record; the
        // worker is kept two times in three, and the group, kind and hours are drawn anew.
        const journal::HourRecord original = journal::HourRecordOf(row);
        journal::HourDraft d = hourDraft();
        d.date = original.date;
        d.night = original.night != 0;
        d.holiday = original.holiday != 0;
        if (pick(1, 3) > 1) d.workerId = original.workerId;
        journal::ChangeHours(m_conn, id, d, original);
        m_log.hours[id] = FactsOf(d);
    }
    void deleteHours() {
        const qint64 id = ownRecord();
        if (id == 0) return addHours();
        // DeleteHours answering false for this client's own record is counted as an error.
        if (!journal::DeleteHours(m_conn, id)) throw std::runtime_error("an hour record of this client was already gone");
        m_log.hours.erase(id);
        m_log.deletedHours.insert(id);
    }

    // The pay window: the day's outputs listed, a few of them gathered, the pay saved.
    void paintingPay() {
        journal::PayDraft d;
        d.workerId = worker();
        // One of three roles, drawn with equal chance.
        d.role = std::array{journal::PayRole::Painting, journal::PayRole::Auxiliary, journal::PayRole::Hanging}[size_t(pick(0, 2))];
        d.date = day();
        d.smena = pick(1, 3);
        d.hours = QStringLiteral("8");
        act(QStringLiteral("painting gather"), [&] {
            // Items this owner gathered earlier are dropped first, so each pay is built from this
            // gather alone.
            journal::DropComposition(m_conn, m_owner);
            db::Dataset choice(m_conn, journal::Sql().operationChoice);
            choice.setParam(QStringLiteral("i_smena"), d.smena);
            choice.setParam(QStringLiteral("d_date"), d.date);
            choice.open();
            const int rows = choice.recordCount();
            // At most three items in at most ten tries: each try walks from the first row to a
            // random one and skips rows whose t_time is not positive.
            for (int n = 0, tries = 0; n < 3 && tries < 10 && rows > 0; ++tries) {
                choice.first();
                for (int k = pick(0, rows - 1); k > 0; --k) choice.next();
                if (choice.field(QStringLiteral("t_time")).asInt64() <= 0) continue;
                if (journal::AddOperationItem(m_conn, m_owner, d.workerId, choice)) ++n;
            }
        });
        act(QStringLiteral("painting pay"), [&] {
            const journal::PayResult r = journal::SavePay(m_conn, m_owner, d);
            // An entry id of 0 means no pay entry was written, so nothing is logged.
            if (r.entryId == 0) return;
            const qint64 code = journal::RoleCode(d.role);
            // The role code goes in as product, operation and colour, with 1 piece, no rejects and
            // 8 hours, as CheckRows will read the row back.
            m_log.entries[r.entryId] = {d.workerId, code, code, 1, 0, 8, int(code), d.smena, d.date};
        });
    }

    // ---- administrators ----
    void adminStep() {
        // Shares out of 100: accept 45, piecework sheet with footer 15, general sheet 10, shift
        // sheets 15, shift-row rebuild 6, hour-row rebuild 5, average rates 4; the month is drawn
        // before the action.
        const int r = pick(1, 100);
        const SheetMonth& m = pick(0, 1) ? kOpenMonth : kClosedMonth;
        if (r <= 45) act(QStringLiteral("entry accept"), [&] { accept(); });
        else if (r <= 60) act(QStringLiteral("sheet piecework (mode 9) + footer"), [&] {
            db::Dataset q(m_conn, timesheets::SheetSql(timesheets::kPieceworkMode));
            timesheets::BindSheet(q, timesheets::kPieceworkMode, m);
            q.open();
            timesheets::ReadFooter(m_conn, m);
        });
        else if (r <= 70) act(QStringLiteral("sheet general (mode 17)"), [&] {
            db::Dataset q(m_conn, timesheets::SheetSql(timesheets::kGeneralMode));
            timesheets::BindSheet(q, timesheets::kGeneralMode, m);
            q.open();
        });
        else if (r <= 85) act(QStringLiteral("sheet by shifts + month workbook data"), [&] {
            const int smena = pick(1, 3);
            db::Dataset q(m_conn, timesheets::ShiftSheetSql(smena));
            timesheets::BindShiftSheet(q, smena, m);
            q.open();
            db::Dataset all(m_conn, timesheets::ShiftMonthSql());
            all.setParam(QStringLiteral("mnth"), m.month);
            all.setParam(QStringLiteral("yea"), m.year);
            all.open();
        });
        else if (r <= 91) act(QStringLiteral("rebuild shift rows"), [&] { timesheets::RebuildShiftRows(m_conn, m); });
        else if (r <= 96) act(QStringLiteral("rebuild hour rows"), [&] { timesheets::RebuildHourRows(m_conn, m); });
        else act(QStringLiteral("average-piecework rates"), [&] { journal::ComputeAverageRates(m_conn, m.month, m.year); });
    }
    // The journal of a day and shift opened, one entry of the shops' workers toggled.
    void accept() {
        const int smena = pick(1, 3);
        db::Dataset day(m_conn, smena == 1 ? journal::Sql().view1 : smena == 2 ? journal::Sql().view2 : journal::Sql().view3);
        day.setParam(QStringLiteral("data"), this->day());
        day.setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        day.open();
        std::vector<int> ours;
        for (day.first(); !day.eof(); day.next())
            if (std::binary_search(m_pools.workers.begin(), m_pools.workers.end(), day.field(QStringLiteral("w_id")).asInt64()))
                ours.push_back(day.recNo());
        if (ours.empty()) return;
        const int rec = any(ours);
        db::Command upd(m_conn, journal::Sql().setStatus);
        upd.setParam(QStringLiteral("ok"), journal::ToggledStatus(day.fieldAt(rec, QStringLiteral("ok")).asString()));
        upd.setParam(QStringLiteral("id"), day.fieldAt(rec, QStringLiteral("id")).asInt64());
        upd.execute();
    }

    int m_number;
    bool m_admin;
    // A reference to main's Pools, which outlives every client thread; the settings are copied
    // into each client.
    const Pools& m_pools;
    RunSettings m_settings;
    std::chrono::steady_clock::time_point m_end;
    std::mt19937 m_random;
    QString m_owner;
    db::Connection m_conn;
    ClientLog m_log;
};

// ---- the monitor -----------------------------------------------------------------------------------

struct LockKindStats {
    // samplesWith counts the samples with at least one waiter of this kind, waiterSum adds the
    // waiters over all samples, and longestMs is the longest wait seen.
    qint64 samplesWith = 0, waiterSum = 0, maxWaiters = 0;
    double longestMs = 0;
};
struct MonitorStats {
    qint64 samples = 0, samplesWithWait = 0, maxWaiting = 0;
    std::map<QString, LockKindStats> kinds;
    // what the sessions that others waited for were doing, counted per waiter and sample
    std::map<QString, qint64> blockers;
};

// Every interval: the sessions waiting for a lock, by what they wait for (a worker's lock, a month's
// lock, a row's transaction, ...), how long the longest has waited, and what its blocker is doing.
void Monitor(const QString& connectionString, std::atomic<bool>& stop, MonitorStats& out) {
    db::Connection conn;
    conn.open(connectionString);
    conn.setApplicationName(QStringLiteral("tabel (load monitor)"));
    db::Dataset q(conn);
    q.setSql(QStringLiteral(
        "select l.pid, case when l.locktype = 'advisory' and l.classid = :worker then 'advisory: worker' "
        "when l.locktype = 'advisory' and l.classid = :month then 'advisory: month' else l.locktype end as kind, "
        "coalesce(extract(epoch from clock_timestamp() - l.waitstart) * 1000, 0)::float8 as waited, "
        "coalesce((select string_agg(coalesce(b.state, '?') || ': ' || "
        "  case when b.state = 'active' then left(regexp_replace(b.query, '\\s+', ' ', 'g'), 70) else '' end, ' | ') "
        "  from unnest(pg_blocking_pids(l.pid)) bp(pid) join pg_stat_activity b on b.pid = bp.pid), '') as blocker "
        "from pg_locks l where not l.granted"));
    q.setParam(QStringLiteral("worker"), db::kWorkerLockSpace);
    q.setParam(QStringLiteral("month"), journal::kMonthLockSpace);
    while (!stop.load()) {
        q.close();
        q.open();
        ++out.samples;
        std::map<QString, qint64> waiters;
        std::map<qint64, double> longestOfPid;
        for (q.first(); !q.eof(); q.next()) {
            const QString kind = q.field(QStringLiteral("kind")).asString();
            const double waited = q.field(QStringLiteral("waited")).raw().toDouble();
            // Waiters are counted per kind for this sample, then folded into the totals after the
            // loop.
            ++waiters[kind];
            LockKindStats& k = out.kinds[kind];
            k.longestMs = std::max(k.longestMs, waited);
            // One count per waiter and sample, keyed by the lock kind and what its blockers were
            // doing.
            ++out.blockers[kind + QStringLiteral(" <- ") + q.field(QStringLiteral("blocker")).asString()];
        }
        qint64 all = 0;
        for (const auto& [kind, n] : waiters) {
            LockKindStats& k = out.kinds[kind];
            ++k.samplesWith;
            k.waiterSum += n;
            k.maxWaiters = std::max(k.maxWaiters, n);
            all += n;
        }
        if (all > 0) ++out.samplesWithWait;
        out.maxWaiting = std::max(out.maxWaiting, all);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// ---- the checks afterwards -------------------------------------------------------------------------

qint64 Count(db::Connection& conn, const QString& sql, const SheetMonth& m) {
    db::Dataset q(conn);
    q.setSql(sql);
    for (const QString& p : {QStringLiteral("m"), QStringLiteral("y"), QStringLiteral("first"), QStringLiteral("next")})
        if (sql.contains(QLatin1Char(':') + p)) {
            if (p == QLatin1String("m")) q.setParam(p, m.month);
            else if (p == QLatin1String("y")) q.setParam(p, m.year);
            else q.setParam(p, p == QLatin1String("first") ? m.first() : m.next());
        }
    q.open();
    return q.field(QStringLiteral("n")).asInt64();
}

// Each h_tabel row of the month is turned into one row per filled day: unnest with ordinality
// numbers d1..d31 as days 1..31, so a row with d3 = 8 gives day 3, value 8; empty days are
// dropped.
QString DayCells(const QString& keys, const QString& condition) {
    QStringList days;
    for (int n = 1; n <= 31; ++n) days << QStringLiteral("h.d%1").arg(n);
    return QStringLiteral("select %1, d.day::integer as day, d.v::bigint as v from accounts_dep.h_tabel h "
                          "cross join lateral unnest(array[%2]) with ordinality d(v, day) "
                          "where h.month = :m and h.year = :y and %3 and d.v is not null")
        .arg(keys, days.join(QStringLiteral(", ")), condition);
}

// Time-sheet cells of the month that differ from the sums of the entries and hour records behind them,
// recomputed here on their own; and month rows that exist twice.
int CheckSheets(db::Connection& conn, const SheetMonth& m) {
    int failures = 0;
    const QString shiftCells = DayCells(QStringLiteral("h.w_id, h.smena::integer as smena"), QStringLiteral("h.smena > 0"));
    const QString entrySums =
        QStringLiteral("select w_id, smena::integer as smena, extract(day from data)::integer as day, sum(time)::bigint as v "
                       "from accounts_dep.smena where data >= :first and data < :next group by 1, 2, 3");
    const qint64 shifts = Count(conn,
                                QStringLiteral("select count(*) as n from (%1) h full join (%2) e using (w_id, smena, day) "
                                               "where h.v is distinct from e.v").arg(shiftCells, entrySums), m);
    const QString hourCells = DayCells(QStringLiteral("h.w_id, h.i_type as o, h.i_night as n, coalesce(h.id_nom, -1) as g"),
                                       QStringLiteral("h.smena = 0"));
    const QString recordSums =
        QStringLiteral("select id_p::integer as w_id, id_o::integer as o, i_night as n, coalesce(id_nom, -1)::integer as g, "
                       "extract(day from d_date)::integer as day, sum(cnt)::bigint as v from accounts_dep.fatigue "
                       "where d_date >= :first and d_date < :next group by 1, 2, 3, 4, 5");
    const qint64 hours = Count(conn,
                               QStringLiteral("select count(*) as n from (%1) h full join (%2) f using (w_id, o, n, g, day) "
                                              "where h.v is distinct from f.v").arg(hourCells, recordSums), m);
    const qint64 twice = Count(conn,
                               QStringLiteral("select count(*) as n from (select 1 from accounts_dep.h_tabel where month = :m and "
                                              "year = :y group by w_id, smena, i_type, i_night, id_nom having count(*) > 1) t"), m);
    qint64 checkCells = 0;
    for (const monthclose::Finding& f : monthclose::CheckMonth(conn, m))
        if (f.kind == monthclose::FindingKind::SheetCell) ++checkCells;
    std::printf("sheet %s: shift cells off %lld, hour-record cells off %lld, rows twice %lld, month check's sheet findings %lld\n",
                m.title().toUtf8().constData(), shifts, hours, twice, checkCells);
    failures += shifts + hours + twice + checkCells > 0;
    return failures;
}

// Every entry and hour record the clients wrote is there as last written, once; none they deleted is;
// no other row came in during the run.
int CheckRows(db::Connection& conn, const std::vector<ClientLog*>& logs, qint64 entriesBefore, qint64 hoursBefore) {
    std::map<qint64, EntryFacts> entries;
    std::map<qint64, HourFacts> hours;
    std::set<qint64> deletedEntries, deletedHours;
    std::map<TeamKey, qint64> team;
    for (const ClientLog* l : logs) {
        // Entries and hour records are keyed by database id, so the clients' logs merge without
        // clashing.
        entries.insert(l->entries.begin(), l->entries.end());
        hours.insert(l->hours.begin(), l->hours.end());
        deletedEntries.insert(l->deletedEntries.begin(), l->deletedEntries.end());
        deletedHours.insert(l->deletedHours.begin(), l->deletedHours.end());
        for (const TeamKey& k : l->team) ++team[k];
    }
    qint64 missing = 0, wrong = 0, resurrected = 0, unexpected = 0;
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select id, w_id, i_id, o_id, kol_vo::bigint as kol, brak, time, color, smena, data "
                            "from accounts_dep.smena where id > :before order by id"));
    q.setParam(QStringLiteral("before"), entriesBefore);
    q.open();
    std::set<qint64> seen;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = q.field(QStringLiteral("id")).asInt64();
        const EntryFacts f{q.field(QStringLiteral("w_id")).asInt64(), q.field(QStringLiteral("i_id")).asInt64(),
                           q.field(QStringLiteral("o_id")).asInt64(),  q.field(QStringLiteral("kol")).asInt64(),
                           q.field(QStringLiteral("brak")).asInt64(), q.field(QStringLiteral("time")).asInt64(),
                           q.field(QStringLiteral("color")).asInteger(), q.field(QStringLiteral("smena")).asInteger(),
                           q.field(QStringLiteral("data")).asDate()};
        seen.insert(id);
        if (const auto it = entries.find(id); it != entries.end()) {
            if (!(it->second == f)) ++wrong;
        } else if (deletedEntries.count(id)) {
            ++resurrected;
        } else if (const TeamKey k{f.worker, f.product, f.date.toJulianDay(), f.smena, f.color};
                   f.oper == db::kTeamHelper && team[k] > 0) {
            // Each helper row uses up one logged key, so two identical member rows need two logged
            // keys.
            --team[k];
        } else {
            ++unexpected;
        }
    }
    for (const auto& [id, f] : entries) missing += !seen.count(id);
    for (const auto& [k, n] : team) missing += n;
    std::printf("entries: %zu kept, %zu deleted by the clients; missing %lld, not as last written %lld, deleted but there %lld, "
                "unexpected %lld\n", entries.size(), deletedEntries.size(), missing, wrong, resurrected, unexpected);
    int failures = missing + wrong + resurrected + unexpected > 0;

    missing = wrong = resurrected = unexpected = 0;
    seen.clear();
    q.close();
    q.setSql(QStringLiteral("select id, id_p::bigint as w, id_nom::bigint as g, id_o::bigint as o, cnt, i_holiday, i_night, d_date "
                            "from accounts_dep.fatigue where id > :before order by id"));
    q.setParam(QStringLiteral("before"), hoursBefore);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = q.field(QStringLiteral("id")).asInt64();
        const HourFacts f{q.field(QStringLiteral("w")).asInt64(), q.field(QStringLiteral("g")).asInt64(),
                          q.field(QStringLiteral("o")).asInt64(), q.field(QStringLiteral("cnt")).asInt64(),
                          q.field(QStringLiteral("i_holiday")).asInteger(), q.field(QStringLiteral("i_night")).asInteger(),
                          q.field(QStringLiteral("d_date")).asDate()};
        seen.insert(id);
        if (const auto it = hours.find(id); it != hours.end()) wrong += !(it->second == f);
        else if (deletedHours.count(id)) ++resurrected;
        else ++unexpected;
    }
    for (const auto& [id, f] : hours) missing += !seen.count(id);
    std::printf("hour records: %zu kept, %zu deleted by the clients; missing %lld, not as last written %lld, deleted but there %lld, "
                "unexpected %lld\n", hours.size(), deletedHours.size(), missing, wrong, resurrected, unexpected);
    failures += missing + wrong + resurrected + unexpected > 0;
    return failures;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For p·n not a whole number the index is ceil(p·n)-1: with 10 values p95 gives ceil(9.5)-1 =
    // 9, the largest, and p50 gives ceil(5)-1 = 4. The vector is sorted in place, which the max
    // column (ms.back()) relies on.
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
    return v[i];
}

qint64 ScalarOf(db::Connection& conn, const QString& sql) {
    db::Dataset q(conn);
    q.setSql(sql);
    q.open();
    return q.field(QStringLiteral("n")).asInt64();
}

}  // namespace

int main(int argc, char** argv) {
    // The local time zone is pinned before anything reads dates.
    db::PinLocalZone();  // as the program does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: bench_load <database> <server> <clients> <seconds> [--workers N] [--think MS] [--admin-think MS] [--seed N]\n");
        return 2;
    }
    const int clients = args[3].toInt(), seconds = args[4].toInt();
    int workers = 40;
    RunSettings settings;
    // The options come in name-value pairs, so an odd count means the last option has no value.
    if ((args.size() - 5) % 2 != 0) {
        std::fprintf(stderr, "option %s without a value\n", qPrintable(args.last()));
        return 2;
    }
    for (int i = 5; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--workers")) workers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--think")) settings.thinkMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--admin-think")) settings.adminThinkMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed")) settings.seed = args[i + 1].toUInt();
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    // a run of its own choices unless asked to repeat one: the same choices again would meet the
    // entries of the last run as duplicates
    if (settings.seed == 0) settings.seed = quint32(QDateTime::currentMSecsSinceEpoch() % 1000000);
    // At least two clients are needed, so there is one administrator and at least one foreman.
    if (clients < 2 || seconds < 1) {
        std::fprintf(stderr, "at least 2 clients and 1 second\n");
        return 2;
    }
    settings.connectionString = app::BuildConnectionString(args[1], args[2]);
    db::Connection conn;
    conn.open(settings.connectionString);
    conn.setApplicationName(QStringLiteral("tabel (load main)"));
    const Pools pools = ReadPools(conn, workers);
    // no month closed at the start; the closing client closes the second month in the middle
    monthclose::ReopenMonth(conn, kClosedMonth);
    // Neither month is closed at the start.
    monthclose::ReopenMonth(conn, kOpenMonth);
    // Rows with higher ids are taken as written during the run; CheckRows looks only at those.
    const qint64 entriesBefore = ScalarOf(conn, QStringLiteral("select coalesce(max(id), 0) as n from accounts_dep.smena"));
    const qint64 hoursBefore = ScalarOf(conn, QStringLiteral("select coalesce(max(id), 0) as n from accounts_dep.fatigue"));
    const QString deadlocksSql = QStringLiteral("select deadlocks as n from pg_stat_database where datname = current_database()");
    // The server's deadlock counter is read before and after the run, and the difference is
    // checked.
    const qint64 deadlocksBefore = ScalarOf(conn, deadlocksSql);

    // About a tenth of the clients are administrators, at least two but never all of them: 2
    // clients give 1, 30 give 3 and 100 give 10.
    const int admins = std::min(clients - 1, std::max(2, clients / 10));  // at least one foreman
    std::printf("load: %d clients (%d foremen, %d administrators) for %d s on %zu workers of two shops, %s and %s; "
                "foremen think %d ms, administrators %d ms (mean); seed %u\n",
                clients, clients - admins, admins, seconds, pools.workers.size(), qPrintable(kOpenMonth.title()),
                qPrintable(kClosedMonth.title()), settings.thinkMs, settings.adminThinkMs, settings.seed);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::unique_ptr<Client>> all;
    // Clients 1 to admins are administrators and the rest are foremen.
    for (int i = 0; i < clients; ++i) all.push_back(std::make_unique<Client>(i + 1, i < admins, pools, settings, end));
    std::atomic<bool> stop{false};
    MonitorStats monitor;
    std::thread monitorThread([&] {
        try {
            // A monitor failure is printed but does not fail the run.
            Monitor(settings.connectionString, stop, monitor);
        } catch (const std::exception& e) {
            Say(QStringLiteral("monitor: ") + QString::fromUtf8(e.what()));
        }
    });
    std::vector<std::thread> threads;
    // Each thread holds a reference to its unique_ptr in `all`, which is not resized while the
    // threads run.
    for (auto& c : all) threads.emplace_back([&c] { c->run(); });

    // the month closed in the middle of the run and opened again a little later
    Outcomes closeTimes;
    QStringList closeErrors;
    // Sleeps until the given share of the run; in a 60 s run the month is closed at 24 s and
    // opened again at 36 s.
    const auto at = [&](double share) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(qint64(seconds * 1000 * share)));
    };
    for (const auto& [share, close] : {std::pair{0.4, true}, std::pair{0.6, false}}) {
        at(share);
        QElapsedTimer t;
        t.start();
        try {
            if (close) monthclose::CloseMonth(conn, kClosedMonth);
            else monthclose::ReopenMonth(conn, kClosedMonth);
            closeTimes.ms.push_back(t.nsecsElapsed() / 1e6);
            std::printf("month %s %s after %.0f ms\n", qPrintable(kClosedMonth.title()), close ? "closed" : "opened",
                        closeTimes.ms.back());
            std::fflush(stdout);
        } catch (const std::exception& e) {
            closeErrors << QStringLiteral("%1: %2").arg(close ? "close" : "open", QString::fromUtf8(e.what()));
            Say(QStringLiteral("ERROR month ") + closeErrors.last());
        }
    }
    // The monitor is stopped only after every client has finished, so it samples the whole load.
    for (auto& t : threads) t.join();
    stop = true;
    monitorThread.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // ---- the figures ----
    std::map<QString, Outcomes> actions;
    std::map<QString, qint64> refusals;
    std::vector<ClientLog*> logs;
    // Failures to close or open the month count as errors along with the clients' errors.
    qint64 errors = closeErrors.size();
    for (auto& c : all) {
        ClientLog& l = c->log();
        logs.push_back(&l);
        for (auto& [name, o] : l.actions) {
            Outcomes& a = actions[name];
            a.ms.insert(a.ms.end(), o.ms.begin(), o.ms.end());
            a.done += o.done;
            a.refused += o.refused;
            a.errors += o.errors;
        }
        for (const auto& [kind, n] : l.refusals) refusals[kind] += n;
        errors += qint64(l.errors.size());
    }
    std::printf("\n%.1f s; per action: done/s, done, refused, errors, latency of the answered calls in ms\n", elapsed);
    std::printf("%-40s %8s %7s %7s %6s %8s %8s %8s %8s\n", "action", "done/s", "done", "refused", "errors", "p50", "p95", "p99",
                "max");
    qint64 total = 0;
    for (auto& [name, o] : actions) {
        total += o.done;
        // Percentile sorts o.ms, so the last value printed as max is the largest.
        const double p50 = Percentile(o.ms, 0.5), p95 = Percentile(o.ms, 0.95), p99 = Percentile(o.ms, 0.99);
        std::printf("%s %8.1f %7lld %7lld %6lld %8.1f %8.1f %8.1f %8.1f\n", name.leftJustified(40).toUtf8().constData(),
                    o.done / elapsed, o.done, o.refused, o.errors, p50, p95, p99, o.ms.empty() ? 0 : o.ms.back());
    }
    std::printf("%-40s %8.1f %7lld\n", "all", total / elapsed, total);
    std::printf("\nrefusals:");
    for (const auto& [kind, n] : refusals) std::printf("  %s %lld;", kind.toUtf8().constData(), n);
    std::printf("\n\nlock waits on the server (%lld samples every 100 ms; a sample with a waiter: %.1f %%; most waiting at once: %lld)\n",
                monitor.samples, monitor.samples ? 100.0 * monitor.samplesWithWait / monitor.samples : 0.0, monitor.maxWaiting);
    std::printf("%-22s %12s %14s %12s %14s\n", "waiting for", "samples %", "mean waiting", "most", "longest ms");
    // Both columns are taken over all samples: a kind with 2 waiters in 5 of 100 samples shows 5.0
    // % and a mean of 0.10.
    for (const auto& [kind, k] : monitor.kinds)
        std::printf("%s %12.1f %14.2f %12lld %14.0f\n", kind.leftJustified(22).toUtf8().constData(),
                    monitor.samples ? 100.0 * k.samplesWith / monitor.samples : 0.0,
                    monitor.samples ? double(k.waiterSum) / monitor.samples : 0.0, k.maxWaiters, k.longestMs);
    std::vector<std::pair<qint64, QString>> blockers;
    for (const auto& [what, n] : monitor.blockers) blockers.push_back({n, what});
    // Sorted by count, most first (ties by text, descending), and the first twelve are printed.
    std::sort(blockers.rbegin(), blockers.rend());
    std::printf("\nwhat the blocking sessions were doing (waiter-samples; 'idle in transaction': between two statements):\n");
    for (size_t i = 0; i < blockers.size() && i < 12; ++i)
        std::printf("%8lld  %s\n", blockers[i].first, blockers[i].second.toUtf8().constData());

    // ---- the checks ----
    std::printf("\nchecks\n");
    const qint64 deadlocks = ScalarOf(conn, deadlocksSql) - deadlocksBefore;
    std::printf("deadlocks detected by the server: %lld; errors: %lld\n", deadlocks, errors);
    // Deadlocks and errors add 1 each at most; the checks below add their own counts.
    int failures = (deadlocks > 0) + (errors > 0);
    try {
        db::LongStatements longer(conn);
        failures += CheckSheets(conn, kOpenMonth) + CheckSheets(conn, kClosedMonth);
        failures += CheckRows(conn, logs, entriesBefore, hoursBefore);
        // The month was opened again at 60 % of the run, so finding it still closed is a failure.
        if (monthclose::IsMonthClosed(conn, kClosedMonth)) {
            std::printf("%s is still closed\n", qPrintable(kClosedMonth.title()));
            ++failures;
        }
    } catch (const std::exception& e) {
        std::printf("check failed: %s\n", e.what());
        ++failures;
    }
    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
