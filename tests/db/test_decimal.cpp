// The exact decimal of money: one table of parsing, rounding by each rule and formatting, then the
// arithmetic (exact sums and factors, the quotient rounded once), the refusals (range, zero divisor,
// places) and the reading of dataset fields.
#include "db/DbError.h"
#include "db/Decimal.h"
#include "db/Value.h"

#include <QtTest>
#include <cmath>
#include <limits>

using db::Decimal;
using db::Rounding;

namespace db {
// QCOMPARE shows the values it compares
inline char* toString(const Decimal& d) { return qstrdup(d.toString().toUtf8().constData()); }
}  // namespace db

namespace {
Decimal D(const char* text) { return Decimal::Parse(QString::fromLatin1(text)).value(); }

// A double would be cut to a whole number by the constructor for whole numbers: it must go through
// FromDouble.
static_assert(!std::is_constructible_v<Decimal, double>);
static_assert(!std::is_convertible_v<double, Decimal>);
static_assert(std::is_convertible_v<int, Decimal>);
}  // namespace

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    // Each row reads a value (Parse with a point, ParseTyped as a user types it, or FromDouble) and
    // prints it: "fixed" with exactly `places` decimals rounded by each rule, "general" with every
    // digit and at least `places` decimals. A null text means the input is refused.
    void cases_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("even");
        QTest::addColumn<QString>("away");
        const auto text = [](const char* how, const char* input, const char* form, int places, const char* even,
                             const char* away) {
            QTest::addRow("%s %s %s %d", how, input, form, places)
                << QString::fromLatin1(how) << QString::fromLatin1(input) << 0.0 << QString::fromLatin1(form) << places
                << (even ? QString::fromLatin1(even) : QString()) << (away ? QString::fromLatin1(away) : QString());
        };
        const auto fixed = [&](const char* input, int places, const char* even, const char* away) {
            text("point", input, "fixed", places, even, away);
        };
        const auto general = [&](const char* input, int minPlaces, const char* out) {
            text("point", input, "general", minPlaces, out, out);
        };
        const auto refused = [&](const char* how, const char* input) { text(how, input, "general", 0, nullptr, nullptr); };
        const auto dbl = [](const char* name, double v, const char* form, int places, const char* even, const char* away) {
            QTest::addRow("double %s %s %d", name, form, places)
                << QStringLiteral("double") << QString() << v << QString::fromLatin1(form) << places
                << (even ? QString::fromLatin1(even) : QString()) << (away ? QString::fromLatin1(away) : QString());
        };

        // halves: to the even neighbour, or away from zero
        fixed("0.125", 2, "0.12", "0.13");
        fixed("0.135", 2, "0.14", "0.14");
        fixed("-0.125", 2, "-0.12", "-0.13");
        fixed("-0.135", 2, "-0.14", "-0.14");
        fixed("2.5", 0, "2", "3");
        fixed("3.5", 0, "4", "4");
        fixed("-2.5", 0, "-2", "-3");
        fixed("12.5", 0, "12", "13");
        fixed("0.25", 1, "0.2", "0.3");
        fixed("0.35", 1, "0.4", "0.4");
        fixed("2.6745", 3, "2.674", "2.675");
        fixed("1.23445", 4, "1.2344", "1.2345");
        fixed("1.23455", 4, "1.2346", "1.2346");
        fixed("0.00005", 4, "0.0000", "0.0001");
        // not a half: both rules agree
        fixed("1.23456", 4, "1.2346", "1.2346");
        fixed("0.1249999", 2, "0.12", "0.12");
        fixed("0.1250001", 2, "0.13", "0.13");
        fixed("0.49", 0, "0", "0");
        fixed("0.99995", 4, "1.0000", "1.0000");
        fixed("9.5", 0, "10", "10");
        fixed("87.5", 2, "87.50", "87.50");
        // never a negative zero
        fixed("-0.004", 2, "0.00", "0.00");
        fixed("-0.005", 2, "0.00", "-0.01");
        fixed("-0.4", 0, "0", "0");
        // padding, a whole digit always, no grouping
        fixed(".5", 2, "0.50", "0.50");
        fixed("0.3", 3, "0.300", "0.300");
        fixed("10", 4, "10.0000", "10.0000");
        fixed("1234567890123.45", 2, "1234567890123.45", "1234567890123.45");
        fixed("123456789012345678.125", 3, "123456789012345678.125", "123456789012345678.125");  // beyond a double
        fixed("123456789012345678.125", 2, "123456789012345678.12", "123456789012345678.13");
        fixed("-99999999999999999999999999.999999999999", 12, "-99999999999999999999999999.999999999999",
              "-99999999999999999999999999.999999999999");
        // the general form: every digit, trailing zeros and a bare point dropped, at least minPlaces
        general("1234.500", 0, "1234.5");
        general("10.000", 0, "10");
        general("-0.000", 0, "0");
        general("-0", 0, "0");
        general("00012", 0, "12");
        general("+7", 0, "7");
        general("10.", 0, "10");
        general(".25", 0, "0.25");
        general("-3.75", 0, "-3.75");
        general("128", 2, "128.00");
        general("699.2", 2, "699.20");
        general("0.125", 2, "0.125");
        general("10000000000000000000", 0, "10000000000000000000");  // 10^19: the zeros inside
        general("100000000000000000000.000000000001", 0, "100000000000000000000.000000000001");
        general("0.0000000000005", 0, "0.000000000001");  // a 13th decimal rounds into the 12th, away from zero
        general("0.00000000000049", 0, "0");
        // what a user types: a comma or a point, blanks around
        text("typed", "12,5", "general", 0, "12.5", "12.5");
        text("typed", " 12,5 ", "general", 0, "12.5", "12.5");
        text("typed", "1.5", "general", 0, "1.5", "1.5");
        text("typed", "0,125", "fixed", 2, "0.12", "0.13");
        refused("typed", "1.2,3");
        refused("typed", "1 000");
        refused("typed", "");
        // texts of the database: a point only, nothing around it
        for (const char* bad : {"", "-", ".", "+", "1,5", "1e3", " 1", "1 ", "abc", "1.2.3", "--1", "0x10"}) refused("point", bad);
        refused("point", "1234567890123456789012345678");        // out of range
        general("170141183460469231731687303.715884105727", 0, "170141183460469231731687303.715884105727");  // 2^127 - 1 units
        refused("point", "170141183460469231731687303.715884105728");  // one unit more
        // doubles through their shortest text
        dbl("0.1", 0.1, "general", 0, "0.1", "0.1");
        dbl("2.65 x 1.2", 2.65 * 1.2, "general", 0, "3.18", "3.18");  // 3.1799999999999997: the 13th decimal rounds up
        dbl("1.255 x 2.4", 1.255 * 2.4, "general", 0, "3.012", "3.012");
        dbl("0.1 + 0.2", 0.1 + 0.2, "general", 0, "0.3", "0.3");
        dbl("1e-7", 1e-7, "general", 0, "0.0000001", "0.0000001");
        dbl("1e20", 1e20, "general", 0, "100000000000000000000", "100000000000000000000");
        dbl("1.2345678", 1.2345678, "general", 0, "1.2345678", "1.2345678");  // more than 6 decimals kept
        dbl("2.675", 2.675, "fixed", 2, "2.68", "2.68");                      // the double holds 2.67499…
        dbl("1.005", 1.005, "fixed", 2, "1.00", "1.01");                      // the double holds 1.00499…
        dbl("0.0149999999", 0.0149999999, "fixed", 2, "0.01", "0.01");        // no detour through 6 decimals
        dbl("-1.5", -1.5, "fixed", 0, "-2", "-2");
        dbl("1.23445", 1.23445, "fixed", 4, "1.2344", "1.2345");  // the double holds 1.2344499…: still the half typed
        dbl("1.23455", 1.23455, "fixed", 4, "1.2346", "1.2346");
        dbl("-0.00001", -0.00001, "fixed", 4, "0.0000", "0.0000");
        dbl("NaN", std::numeric_limits<double>::quiet_NaN(), "general", 0, nullptr, nullptr);
        dbl("infinity", std::numeric_limits<double>::infinity(), "general", 0, nullptr, nullptr);
        dbl("1e30", 1e30, "general", 0, nullptr, nullptr);  // out of range
    }
    void cases() {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(double, number);
        QFETCH(QString, form);
        QFETCH(int, places);
        QFETCH(QString, even);
        QFETCH(QString, away);
        const std::optional<Decimal> d = how == QLatin1String("point")   ? Decimal::Parse(input)
                                         : how == QLatin1String("typed") ? Decimal::ParseTyped(input)
                                                                         : Decimal::FromDouble(number);
        if (even.isNull()) {
            QVERIFY(!d);
            return;
        }
        QVERIFY(d);
        const QLocale russian(QLocale::Russian);
        const auto comma = [](QString s) { return s.replace(QLatin1Char('.'), QLatin1Char(',')); };
        if (form == QLatin1String("fixed")) {
            for (const auto& [rule, expected] : {std::pair{Rounding::HalfEven, even}, std::pair{Rounding::HalfAwayFromZero, away}}) {
                QCOMPARE(d->toString(places, rule), expected);
                QCOMPARE(d->fixed(places, rule, russian), comma(expected));
                QCOMPARE(d->rounded(places, rule), D(expected.toLatin1().constData()));
            }
        } else {
            QCOMPARE(d->toString(u".", places), even);
            QCOMPARE(d->general(russian, places), comma(even));
            QCOMPARE(Decimal::Parse(d->toString()), d);  // the general form reads back as the same value
        }
    }

    // Sums and factors are exact; a product or quotient keeps 12 places; Quotient rounds the exact
    // quotient once, so that no rounding at 12 places makes a half that is not there.
    void arithmetic() {
        Decimal sum;
        for (int i = 0; i < 10; ++i) sum += D("0.1");
        QCOMPARE(sum, Decimal(1));  // ten times 0.1 is exactly 1
        QCOMPARE(Decimal(12, 1), D("1.2"));
        QCOMPARE(Decimal(-5), D("-5"));
        QCOMPARE(Decimal(1, 12), D("0.000000000001"));
        QCOMPARE(D("1.2") * D("24"), D("28.8"));
        QCOMPARE(D("2.65") * D("1.2"), D("3.18"));
        QCOMPARE(D("1.255") * Decimal(2) * D("1.2"), D("3.012"));
        QCOMPARE(D("28.80") / D("1.2") * D("1.2"), D("28.8"));
        QCOMPARE(D("-7.5") / D("2.5"), Decimal(-3));
        QCOMPARE(D("1") / D("3"), D("0.333333333333"));
        QCOMPARE(D("2") / D("3"), D("0.666666666667"));  // the 13th decimal rounds away from zero
        QCOMPARE(D("-2") / D("3"), D("-0.666666666667"));
        QCOMPARE(D("0.000001") * D("0.0000005"), D("0.000000000001"));
        QCOMPARE(D("0.1") - D("0.3"), D("-0.2"));
        QCOMPARE(-D("0.5"), D("-0.5"));
        QVERIFY(D("0.1") < D("0.12") && D("-1") < D("0") && D("2") >= D("2.000"));
        QCOMPARE(D("-0.5").sign(), -1);
        QVERIFY(Decimal().isZero() && D("-0").isZero());

        QCOMPARE(Decimal::Quotient(D("1"), D("8"), 2, Rounding::HalfEven), D("0.12"));
        QCOMPARE(Decimal::Quotient(D("1"), D("8"), 2, Rounding::HalfAwayFromZero), D("0.13"));
        QCOMPARE(Decimal::Quotient(D("-1"), D("8"), 2, Rounding::HalfEven), D("-0.12"));
        QCOMPARE(Decimal::Quotient(D("1"), D("-8"), 2, Rounding::HalfAwayFromZero), D("-0.13"));
        QCOMPARE(Decimal::Quotient(D("100"), D("3"), 2, Rounding::HalfEven), D("33.33"));
        QCOMPARE(Decimal::Quotient(D("5"), D("2"), 0, Rounding::HalfEven), D("2"));
        // 1 ÷ 66.66666666667 is 0.01499999999999992…: 0.015 at 12 places, 0.01 from the exact quotient
        QCOMPARE((D("1") / D("66.66666666667")).rounded(2, Rounding::HalfAwayFromZero), D("0.02"));
        QCOMPARE(Decimal::Quotient(D("1"), D("66.66666666667"), 2, Rounding::HalfAwayFromZero), D("0.01"));
        QCOMPARE(Decimal::Quotient(D("9999999999999999999999999"), D("0.5"), 0, Rounding::HalfEven).toString(),
                 QStringLiteral("19999999999999999999999998"));
    }

    // Nothing leaves the range or divides by zero silently; places outside 0..12 are a mistake.
    void refusals() {
        const Decimal big = D("100000000000000000000000000");  // 10^26, near the top of the range
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big * big);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big + big);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -big - big);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big / D("0.1"));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::Quotient(big, D("0.1"), 2, Rounding::HalfEven));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, D("170141183460469231731687303.7").rounded(0, Rounding::HalfEven));
        QCOMPARE(big / big, Decimal(1));
        QCOMPARE(big - big, Decimal());
        QVERIFY_THROWS_EXCEPTION(std::domain_error, D("1") / Decimal());
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Decimal::Quotient(D("1"), Decimal(), 2, Rounding::HalfEven));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, D("1").rounded(13, Rounding::HalfEven));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, D("1").rounded(-1, Rounding::HalfAwayFromZero));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Decimal(1, 13));
        try {
            (void)(big * big);
        } catch (const std::overflow_error& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("диапазон")));  // shown to the user as it is
        }
    }

    // A field of a dataset: exact decimals from their text, integers, doubles through their shortest
    // text, null as 0; anything else is a mistake of the program.
    void fields() {
        using db::FieldType;
        using db::FieldValue;
        QCOMPARE(Decimal::Of(FieldValue(QStringLiteral("1234.500"), FieldType::Decimal)), D("1234.5"));
        QCOMPARE(Decimal::Of(FieldValue(QStringLiteral("-0.000000000000000001"), FieldType::Decimal)), Decimal());
        QCOMPARE(Decimal::Of(FieldValue(qint64(42), FieldType::Integer)), Decimal(42));
        QCOMPARE(Decimal::Of(FieldValue(1.255, FieldType::Float)), D("1.255"));
        QCOMPARE(Decimal::Of(FieldValue(2.65 * 1.2, FieldType::Float)), D("3.18"));
        QCOMPARE(Decimal::Of(FieldValue(QStringLiteral(" 7.5 "), FieldType::Text)), D("7.5"));
        QCOMPARE(Decimal::Of(FieldValue(QVariant(), FieldType::Decimal)), Decimal());
        QCOMPARE(Decimal::Of(FieldValue(QVariant(), FieldType::Float)), Decimal());
        QVERIFY_THROWS_EXCEPTION(db::UsageError, Decimal::Of(FieldValue(QStringLiteral("NaN"), FieldType::Decimal)));
        QVERIFY_THROWS_EXCEPTION(db::UsageError, Decimal::Of(FieldValue(std::nan(""), FieldType::Float)));
        QVERIFY_THROWS_EXCEPTION(db::UsageError, Decimal::Of(FieldValue(QStringLiteral("abc"), FieldType::Text)));
        QVERIFY_THROWS_EXCEPTION(db::UsageError, Decimal::Of(FieldValue(QDate(2024, 3, 1), FieldType::Date)));
    }

    void decimalTextsAsFloats() {
        // a decimal's text read as the same nearest double the general parser gives
        for (const char* text : {"0.1", "1234.500", "-0.000001", "99999999999.999999", "3.14159265358979323846",
                                 "2.0005", "0", "-0", " 7.25 ", "1e3", "NaN"}) {
            const QString t = QString::fromLatin1(text);
            const double got = db::FieldValue(t, db::FieldType::Decimal).asFloat();
            const double want = t.trimmed().toDouble();
            if (std::isnan(want)) QVERIFY2(std::isnan(got), text);
            else QVERIFY2(got == want && std::signbit(got) == std::signbit(want), text);
        }
    }
};

QTEST_APPLESS_MAIN(TestDecimal)
#include "test_decimal.moc"
