#include "core/monthclose/PreCloseCheck.h"
#include "db/Decimal.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "core/monthclose/Statements.h"
#include "core/timesheets/Rebuild.h"

#include <QHash>
#include <QLocale>
#include <QStringBuilder>
#include <QStringList>
#include <QTextStream>

namespace monthclose {

namespace {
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
// What the reading of findings keeps from one finding to the next: the columns, found once by name, and
// the figures already written (the same hours and norms come back on thousands of findings, and the
// locale's number formatting is the dearest step of a finding's text).
class Reader {
    const db::Dataset& m_q;  // first: the columns below are found through it
    int m_rec = 1;
    QLocale m_locale;
    QHash<double, QString> m_figures;

public:
    explicit Reader(const db::Dataset& q) : m_q(q) {}

    // A column of the row being read.
    db::FieldValue operator()(int column) const { return m_q.fieldAt(m_rec, column); }
    void at(int rec) { m_rec = rec; }

    // A figure as the user reads it: whole numbers without a fraction, others with up to three places.
    QString num(double x) {
        if (x == qint64(x)) return QString::number(qint64(x));
        const auto known = m_figures.constFind(x);
        if (known != m_figures.cend()) return *known;
        QString s = m_locale.toString(x, 'f', 3);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (m_figures.size() < 4096) m_figures.insert(x, s);
        return s;
    }
    QString optional(const db::FieldValue& v) { return v.isNull() ? QStringLiteral("пусто") : num(v.asFloat()); }

    const QLocale& locale() const { return m_locale; }

    int column(const char* name) const {
        const int c = m_q.fieldIndex(QString::fromLatin1(name));
        if (c < 0) throw db::UsageError(QStringLiteral("Поле %1 не найдено").arg(QLatin1String(name)));
        return c;
    }

    // the check's columns
    const int kind = column("kind"), d = column("d"), w = column("w"), smena = column("smena"), oId = column("o_id"),
              id = column("id"), a = column("a"), b = column("b"), c = column("c"), note = column("note"), fio = column("fio"),
              marka = column("marka"), oper = column("oper"), kindName = column("kind_name"), iType = column("i_type"),
              idNom = column("id_nom"), grp = column("grp"), night = column("night"), day = column("day");
};

QString Worker(const Reader& r) {
    const QString name = r(r.fio).asString().trimmed();
    return name.isEmpty() ? QStringLiteral("рабочий №%1").arg(r(r.w).asInt64()) : name;
}

// "РК-500, Сварка"
QString Work(const Reader& r) {
    const QString marka = r(r.marka).asString().trimmed();
    const QString oper = r(r.oper).asString().trimmed();
    if (marka.isEmpty() && oper.isEmpty()) return QStringLiteral("операция №%1").arg(r(r.oId).asInt64());
    if (marka.isEmpty()) return oper;
    if (oper.isEmpty()) return marka;
    return marka % QStringLiteral(", ") % oper;
}

// "Хоз. работы, дн., группа Радиаторы"
QString HourRow(const Reader& r) {
    QString kind = r(r.kindName).asString().trimmed();
    if (kind.isEmpty()) kind = QStringLiteral("вид %1").arg(r(r.iType).asInt64());
    const QString group = r(r.idNom).isNull() ? QStringLiteral("без группы")
                                              : QStringLiteral("группа ") % r(r.grp).asString().trimmed();
    return kind % (r(r.night).asInteger() != 0 ? QStringLiteral(", ноч., ") : QStringLiteral(", дн., ")) % group;
}

Finding Read(Reader& r, const timesheets::SheetMonth& m) {
    Finding f;
    f.kind = FindingKind(r(r.kind).asInteger());
    f.date = r(r.d).asDate();
    f.worker = r(r.w).asInt64();
    f.smena = r(r.smena).asInteger();
    f.operId = r(r.oId).asInt64();
    const qint64 id = r(r.id).asInt64();
    const db::FieldValue a = r(r.a), b = r(r.b);
    const QString head = Day(f.date) % QLatin1Char(' ') % Worker(r) % QStringLiteral(": ");
    const QString entry = head % Work(r) % QStringLiteral(", ") % ShiftName(f.smena);
    switch (f.kind) {
    case FindingKind::NotAccepted:
        f.entryId = id;
        {
            // the usual "no" (or nothing) says no more than "не принята"; any other stored word is named
            const QString status = r(r.note).asString().trimmed();
            f.text = entry % QStringLiteral(", ") % r.num(a.asFloat()) % QStringLiteral(" шт. — не принята");
            if (!status.isEmpty() && status != QLatin1String("no")) f.text += QStringLiteral(" (статус «%1»)").arg(status);
        }
        break;
    case FindingKind::DefectsAbovePieces:
        f.entryId = id;
        f.text = entry % QStringLiteral(" — брак ") % r.num(b.asFloat()) % QStringLiteral(" шт. при количестве ") %
                 r.num(a.asFloat()) % QStringLiteral(" шт.");
        break;
    case FindingKind::LongDay:
    case FindingKind::TwoShifts: {
        f.entryId = id;
        const QString shifts = r(r.note).asString();
        f.text = head % r.num(a.asFloat()) % QStringLiteral(" ч за день, смены ") % shifts %
                 (f.kind == FindingKind::LongDay ? QStringLiteral(" — больше 12 ч") : QStringLiteral(" — позиции в разных сменах"));
        break;
    }
    case FindingKind::AboveNorm: {
        f.entryId = id;
        const double pieces = a.asFloat(), hours = b.asFloat(), norm = r(r.c).asFloat();
        // the statement lists only entries with hours and a norm above 0
        const QString perHour = hours > 0 ? r.num(qRound64(pieces / hours * 10) / 10.0) : QStringLiteral("—");
        f.text = entry % QStringLiteral(" — ") % r.num(pieces) % QStringLiteral(" шт. за ") % r.num(hours) %
                 QStringLiteral(" ч (") % perHour % QStringLiteral(" шт./ч) при норме ") % r.num(norm) %
                 QStringLiteral(" шт. за 8 ч (") % r.num(norm / 8) % QStringLiteral(" шт./ч)");
        break;
    }
    case FindingKind::ZeroPrice:
        f.entryId = id;
        f.text = entry % (a.asFloat() == 0 ? QStringLiteral(" — цена позиции 0") : QStringLiteral(" — цена операции 0"));
        break;
    case FindingKind::ZeroRate:
        f.hourId = id;
        f.text = head % HourRow(r) % QStringLiteral(", ") % r.num(a.asFloat()) % QStringLiteral(" ч — ставка 0 (запись часов №") %
                 QString::number(id) % QLatin1Char(')');
        break;
    case FindingKind::DayOffPrice: {
        // a: 1 when priced double; c: 1 when the calendar makes the day a day off
        const bool doubled = a.asInteger() != 0;
        const QString what = doubled ? QStringLiteral("оплата ×2 (выходной), а по календарю день рабочий")
                                     : QStringLiteral("оплата без ×2, а по календарю день выходной");
        if (r(r.iType).isNull()) {
            f.entryId = id;
            f.text = entry % QStringLiteral(", цена ") % db::Decimal::Of(b).toString(r.locale().decimalPoint()) %
                     QStringLiteral(" — ") % what;
        } else {
            f.hourId = id;
            f.text = head % HourRow(r) % QStringLiteral(" (запись часов №") % QString::number(id) % QStringLiteral(") — ") % what;
        }
        break;
    }
    case FindingKind::SheetCell: {
        SheetCellRef c;
        c.month = m;
        c.worker = f.worker;
        c.smena = f.smena;
        c.kind = r(r.iType).asInt64();
        c.night = r(r.night).asInteger();
        if (!r(r.idNom).isNull()) c.group = r(r.idNom).asInt64();
        c.day = r(r.day).asInteger();
        if (!a.isNull()) c.value = a.asInt64();
        if (!b.isNull()) c.expected = b.asInt64();
        f.cell = c;
        f.date = QDate(m.year, m.month, 1).addDays(c.day - 1);
        const bool inMonth = c.day <= m.days();
        if (!inMonth) f.date = QDate();
        const QString day = inMonth ? Day(f.date) : QStringLiteral("день %1 (вне месяца)").arg(c.day);
        const QString row = c.isShiftRow() ? ShiftName(c.smena) : HourRow(r);
        f.text = day % QLatin1Char(' ') % Worker(r) % QStringLiteral(": табель, ") % row % QStringLiteral(" — в табеле ") %
                 r.optional(a) % QStringLiteral(", по позициям и записям часов ") % r.optional(b);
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
    Reader r(q);
    for (int rec = 1; rec <= q.recordCount(); ++rec) {
        r.at(rec);
        out.append(Read(r, m));
    }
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
