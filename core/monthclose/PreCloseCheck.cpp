#include "core/monthclose/PreCloseCheck.h"
#include "db/Decimal.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/monthclose/Statements.h"
#include "core/timesheets/Rebuild.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace monthclose {

namespace {
// A figure as the user reads it: whole numbers without a fraction, others with up to three places.
QString Num(double x) {
    if (x == qint64(x)) return QString::number(qint64(x));
    QString s = QLocale().toString(x, 'f', 3);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

// DD.MM.YYYY, written digit by digit: the check writes one for every finding, tens of thousands in a
// large month, and a date format is parsed again on every call
QString Day(const QDate& d) {
    if (!d.isValid()) return QString();
    const int y = d.year();
    if (y < 1000 || y > 9999) return d.toString(QStringLiteral("dd.MM.yyyy"));
    const char16_t text[10] = {char16_t(u'0' + d.day() / 10), char16_t(u'0' + d.day() % 10), u'.',
                               char16_t(u'0' + d.month() / 10), char16_t(u'0' + d.month() % 10), u'.',
                               char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString ShiftName(int smena) {
    switch (smena) {
    case 1: return QStringLiteral("смена 1");
    case 2: return QStringLiteral("смена 2");
    case 3: return QStringLiteral("смена 3");
    case 4: return QStringLiteral("переработка");
    default: return QStringLiteral("смена %1").arg(smena);
    }
}

QString Optional(const db::FieldValue& v) { return v.isNull() ? QStringLiteral("пусто") : Num(v.asFloat()); }
}  // namespace

QString KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::NotAccepted: return QStringLiteral("Не принята");
    case FindingKind::DefectsAbovePieces: return QStringLiteral("Брак больше количества");
    case FindingKind::LongDay: return QStringLiteral("Больше 12 ч за день");
    case FindingKind::TwoShifts: return QStringLiteral("Две смены за день");
    case FindingKind::AboveNorm: return QStringLiteral("Выше нормы");
    case FindingKind::ZeroPrice: return QStringLiteral("Цена 0");
    case FindingKind::ZeroRate: return QStringLiteral("Ставка часов 0");
    case FindingKind::SheetCell: return QStringLiteral("Табель");
    case FindingKind::DayOffPrice: return QStringLiteral("Выходной по календарю");
    }
    return QString();
}

namespace {
QString Worker(const db::Dataset& q) {
    const QString name = q.field(QStringLiteral("fio")).asString().trimmed();
    return name.isEmpty() ? QStringLiteral("рабочий №%1").arg(q.field(QStringLiteral("w")).asInt64()) : name;
}

// "РК-500, Сварка"
QString Work(const db::Dataset& q) {
    const QString marka = q.field(QStringLiteral("marka")).asString().trimmed();
    const QString oper = q.field(QStringLiteral("oper")).asString().trimmed();
    if (marka.isEmpty() && oper.isEmpty()) return QStringLiteral("операция №%1").arg(q.field(QStringLiteral("o_id")).asInt64());
    if (marka.isEmpty()) return oper;
    if (oper.isEmpty()) return marka;
    return marka + QStringLiteral(", ") + oper;
}

// "Хоз. работы, дн., группа Радиаторы"
QString HourRow(const db::Dataset& q) {
    QString kind = q.field(QStringLiteral("kind_name")).asString().trimmed();
    if (kind.isEmpty()) kind = QStringLiteral("вид %1").arg(q.field(QStringLiteral("i_type")).asInt64());
    const QString group = q.field(QStringLiteral("id_nom")).isNull()
                              ? QStringLiteral("без группы")
                              : QStringLiteral("группа ") + q.field(QStringLiteral("grp")).asString().trimmed();
    return kind + (q.field(QStringLiteral("night")).asInteger() != 0 ? QStringLiteral(", ноч., ") : QStringLiteral(", дн., ")) + group;
}

Finding Read(const db::Dataset& q, const timesheets::SheetMonth& m) {
    Finding f;
    f.kind = FindingKind(q.field(QStringLiteral("kind")).asInteger());
    f.date = q.field(QStringLiteral("d")).asDate();
    f.worker = q.field(QStringLiteral("w")).asInt64();
    f.smena = q.field(QStringLiteral("smena")).asInteger();
    f.operId = q.field(QStringLiteral("o_id")).asInt64();
    const qint64 id = q.field(QStringLiteral("id")).asInt64();
    const auto a = q.field(QStringLiteral("a")), b = q.field(QStringLiteral("b"));
    const QString head = Day(f.date) + QStringLiteral(" ") + Worker(q) + QStringLiteral(": ");
    const QString entry = head + Work(q) + QStringLiteral(", ") + ShiftName(f.smena);
    switch (f.kind) {
    case FindingKind::NotAccepted:
        f.entryId = id;
        {
            // the usual "no" (or nothing) says no more than "не принята"; any other stored word is named
            const QString status = q.field(QStringLiteral("note")).asString().trimmed();
            f.text = entry + QStringLiteral(", %1 шт. — не принята").arg(Num(a.asFloat()));
            if (!status.isEmpty() && status != QLatin1String("no")) f.text += QStringLiteral(" (статус «%1»)").arg(status);
        }
        break;
    case FindingKind::DefectsAbovePieces:
        f.entryId = id;
        f.text = entry + QStringLiteral(" — брак %1 шт. при количестве %2 шт.").arg(Num(b.asFloat()), Num(a.asFloat()));
        break;
    case FindingKind::LongDay:
    case FindingKind::TwoShifts: {
        f.entryId = id;
        const QString shifts = q.field(QStringLiteral("note")).asString();
        f.text = head + QStringLiteral("%1 ч за день, смены %2").arg(Num(a.asFloat()), shifts) +
                 (f.kind == FindingKind::LongDay ? QStringLiteral(" — больше 12 ч") : QStringLiteral(" — позиции в разных сменах"));
        break;
    }
    case FindingKind::AboveNorm: {
        f.entryId = id;
        const double pieces = a.asFloat(), hours = b.asFloat(), norm = q.field(QStringLiteral("c")).asFloat();
        // the statement lists only entries with hours and a norm above 0
        const QString perHour = hours > 0 ? Num(qRound64(pieces / hours * 10) / 10.0) : QStringLiteral("—");
        f.text = entry + QStringLiteral(" — %1 шт. за %2 ч (%3 шт./ч) при норме %4 шт. за 8 ч (%5 шт./ч)")
                             .arg(Num(pieces), Num(hours), perHour, Num(norm), Num(norm / 8));
        break;
    }
    case FindingKind::ZeroPrice:
        f.entryId = id;
        f.text = entry + (a.asFloat() == 0 ? QStringLiteral(" — цена позиции 0") : QStringLiteral(" — цена операции 0"));
        break;
    case FindingKind::ZeroRate:
        f.hourId = id;
        f.text = head + HourRow(q) + QStringLiteral(", %1 ч — ставка 0 (запись часов №%2)").arg(Num(a.asFloat())).arg(id);
        break;
    case FindingKind::DayOffPrice: {
        // a: 1 when priced double; c: 1 when the calendar makes the day a day off
        const bool doubled = a.asInteger() != 0;
        const QString what = doubled ? QStringLiteral("оплата ×2 (выходной), а по календарю день рабочий")
                                     : QStringLiteral("оплата без ×2, а по календарю день выходной");
        if (q.field(QStringLiteral("i_type")).isNull()) {
            f.entryId = id;
            f.text = entry + QStringLiteral(", цена %1 — ").arg(db::Decimal::Of(b).toString(QLocale().decimalPoint())) + what;
        } else {
            f.hourId = id;
            f.text = head + HourRow(q) + QStringLiteral(" (запись часов №%1) — ").arg(id) + what;
        }
        break;
    }
    case FindingKind::SheetCell: {
        SheetCellRef c;
        c.month = m;
        c.worker = f.worker;
        c.smena = f.smena;
        c.kind = q.field(QStringLiteral("i_type")).asInt64();
        c.night = q.field(QStringLiteral("night")).asInteger();
        if (!q.field(QStringLiteral("id_nom")).isNull()) c.group = q.field(QStringLiteral("id_nom")).asInt64();
        c.day = q.field(QStringLiteral("day")).asInteger();
        if (!a.isNull()) c.value = a.asInt64();
        if (!b.isNull()) c.expected = b.asInt64();
        f.cell = c;
        f.date = QDate(m.year, m.month, 1).addDays(c.day - 1);
        const bool inMonth = c.day <= m.days();
        if (!inMonth) f.date = QDate();
        const QString day = inMonth ? Day(f.date) : QStringLiteral("день %1 (вне месяца)").arg(c.day);
        const QString row = c.isShiftRow() ? ShiftName(c.smena) : HourRow(q);
        f.text = QStringLiteral("%1 %2: табель, %3 — в табеле %4, по позициям и записям часов %5")
                     .arg(day, Worker(q), row, Optional(a), Optional(b));
        break;
    }
    }
    return f;
}
}  // namespace

QList<Finding> CheckMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    // a closed month is checked against the reference rows its sheets read
    q.setSql(timesheets::ReadingOf(conn, m).sql(Sql().check));
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
    q.setParam(QStringLiteral("month"), m.month);
    q.setParam(QStringLiteral("year"), m.year);
    q.open();
    QList<Finding> out;
    out.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) out.append(Read(q, m));
    return out;
}

bool RebuildDisagreeing(db::Connection& conn, const timesheets::SheetMonth& m, const QList<Finding>& findings) {
    bool shifts = false, hours = false;
    for (const Finding& f : findings) {
        if (!f.cell) continue;
        (f.cell->isShiftRow() ? shifts : hours) = true;
    }
    if (shifts) timesheets::RebuildShiftRows(conn, m);
    if (hours) timesheets::RebuildHourRows(conn, m);
    return shifts || hours;
}

QString EscapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default:
            // the rest of the C0 and C1 controls and the Unicode line and paragraph separators
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c.unicode() == 0x2028 ||
                c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

void WriteFindings(QTextStream& out, const QList<Finding>& found) {
    for (const Finding& f : found) out << KindName(f.kind) << QStringLiteral("\t") << EscapeControls(f.text) << QStringLiteral("\n");
}

int RunCheck(db::Connection& conn, const timesheets::SheetMonth& m, QTextStream& out) {
    const QList<Finding> found = CheckMonth(conn, m);
    // one finding per line, its kind and its text split by a tab: names written by other programs may
    // hold line breaks or tabs, which are shown escaped so that they cannot forge a line
    WriteFindings(out, found);
    out << QStringLiteral("Проверка месяца %1: замечаний %2\n").arg(m.title()).arg(found.size());
    out.flush();
    return found.isEmpty() ? 0 : 1;
}

}  // namespace monthclose
