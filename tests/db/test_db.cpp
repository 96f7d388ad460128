// The dataset layer against a real PostgreSQL: parameters, positioning, filters, text, transactions.
#include "../support/Fixture.h"
#include "../support/TestDb.h"
#include "db/ConnectionString.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Filter.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "db/TypedText.h"

#include <QtTest>
#include <memory>

using testsupport::TestDb;

class TestDbLayer : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // One connection shared by every test. Tests that insert rows delete them again, because later
    // tests count rows in tst by id ranges (>= 20, >= 30) and clientFilters expects exactly the
    // four seed rows.
    db::Connection m_conn;

private slots:
    // The seed rows are picked for edge cases. Row 3 is null in every typed column. Row 2 has a
    // null timestamp. Row 4 starts with a lower-case ё, has an apostrophe in marka and a timestamp
    // at midnight. Together they give filters, locate and display text a null, a case fold and a
    // doubled quote to meet. All statements go through one exec call.
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_db->exec(QStringLiteral(
            "create table tst(id integer primary key, fio varchar(254), marka text, n numeric(12,3), "
            "f double precision, d date, ts timestamp, naimen smallint, b_excluded integer);"
            "insert into tst values"
            "(1, 'Иванов И.И.', 'РК-500', 1234.5, 1.255, '2026-03-05', '2026-03-05 08:30:00', 0, 0),"
            "(2, 'Ивлев П.С.', 'КБ-12 аб', 10, 0.1, '2026-12-31', null, 1, 1),"
            "(3, 'Петров А.А.', 'Абажур', null, null, null, null, 0, 0),"
            "(4, 'ёлкин Ё.Ё.', 'O''Brien', 0.001, -2.5, '2027-01-01', '2027-01-01 00:00:00', 1, 0);"
            // names a search box meets: emoji (two share their first UTF-16 unit), the filter's
            // wildcards and its escape character as plain characters
            "create table srch(id integer primary key, name text);"
            "insert into srch values (1, 'Ив😀ан'), (2, 'Иван'), (3, '😀 Смайл'), (4, '100% сталь'), (5, '1000 сталь'),"
            "(6, 'A_B'), (7, 'AxB'), (8, 'a*b'), (9, 'C:\\dir'), (10, 'C:dir'), (11, 'Ив😁ан')"));
        // The connection is opened only after both tables exist and hold their rows.
        m_conn.open(m_db->connectionString());
    }
    // The connection is closed before the database object is released, the reverse of
    // initTestCase.
    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }

    // Each row gives the input SQL, the text expected with every named parameter replaced by a
    // positional ?, and the names in the order they occur. Most rows place a colon where it is not
    // a parameter: a :: cast, a string literal with a doubled quote, a quoted identifier, line and
    // block comments, and a time format inside a literal.
    void parseNamedParams_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("plain") << "select * from t where data=:data and ok!=:ok" << "select * from t where data=? and ok!=?"
                               << QStringList{"data", "ok"};
        QTest::newRow("cast next to a parameter") << "select :a::numeric, x::t_id from t" << "select ?::numeric, x::t_id from t"
                                                  << QStringList{"a"};
        // Names come back lower-cased (:Id becomes id). Each occurrence gets its own ? and its own
        // entry in order, so a name used twice is bound twice.
        QTest::newRow("used twice") << "where a=:Id or b=:id" << "where a=? or b=?" << QStringList{"id", "id"};
        QTest::newRow("in a string literal") << "select ':x', 'it''s :y', :z" << "select ':x', 'it''s :y', ?" << QStringList{"z"};
        QTest::newRow("in a quoted identifier") << "select \"a:b\" from t where c=:c" << "select \"a:b\" from t where c=?"
                                                << QStringList{"c"};
        QTest::newRow("in comments") << "select 1 -- :skip\n, :take /* :no */" << "select 1 -- :skip\n, ? /* :no */"
                                     << QStringList{"take"};
        QTest::newRow("time inside a literal") << "to_date(:d, 'HH24:MI:SS')" << "to_date(?, 'HH24:MI:SS')" << QStringList{"d"};
        QTest::newRow("Cyrillic name") << "where x=:дата" << "where x=?" << QStringList{"дата"};
    }
    // ParseNamedParams works on the text alone, so these rows need no connection.
    void parseNamedParams() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, order);
        const db::ParsedStatement ps = db::ParseNamedParams(sql);
        QCOMPARE(ps.text, text);
        QCOMPARE(ps.order, order);
    }

    // Names bind regardless of case: :id and :ID take the same value. Trace: id=1 gives "id=1 or
    // id=2". Both rows' dates (2026-03-05, 2026-12-31) are >= 2026-01-01, and neither fio is "Нет
    // такого", so two rows come back and the last has id 2.
    void parametersBoundByName() {
        db::Dataset q(m_conn);
        // Two rows come back only if the lines are joined so that the -- comment ends with the
        // first line. Otherwise the where clause would be commented out and all four rows would
        // return.
        q.setSqlLines({"select id, :tag::text as tag from tst -- :ignored",
                       "where (id=:id or id=:ID+1) and d >= :d and fio <> :fio order by id"});
        q.setParam("id", 1);
        q.setParam("tag", QStringLiteral("ёж"));
        q.setParam("d", QDate(2026, 1, 1));
        q.setParam("fio", QStringLiteral("Нет такого"));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.field("tag").asString(), QStringLiteral("ёж"));
        q.last();
        QCOMPARE(q.field("ID").asInteger(), 2);

        // "set fio = fio" changes no data but still counts as an affected row, which is what
        // execute returns. For id -1 no row matches and the count is 0.
        db::Command none(m_conn, QStringLiteral("update tst set fio = fio where id = :id"));
        none.setParam("id", -1);
        QCOMPARE(none.execute(), 0);  // no row touched reads as 0, not as "unknown"
        none.setParam("id", 2);
        QCOMPARE(none.execute(), 1);

        db::Dataset missing(m_conn);
        missing.setSql(QStringLiteral("select :never"));
        // A parameter that appears in the text but was never set makes open throw UsageError.
        QVERIFY_THROWS_EXCEPTION(db::UsageError, missing.open());
    }

    // recNo is 1-based. next past the last row keeps recNo on the last row and sets eof.
    // setRecNo(99) clamps to the last row, 4. A null numeric reads as 0.0 through asFloat while
    // isNull stays true.
    void positioningAndTypes() {
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select * from tst order by id"));
        q.open();
        QCOMPARE(q.recordCount(), 4);
        QCOMPARE(q.recNo(), 1);
        QVERIFY(q.bof() && !q.eof());
        q.next();
        q.next();
        QCOMPARE(q.recNo(), 3);
        QVERIFY(q.field("n").isNull());
        QCOMPARE(q.field("n").asFloat(), 0.0);
        q.next();
        q.next();  // past the last row: stays there with eof set
        QVERIFY(q.eof());
        QCOMPARE(q.recNo(), 4);
        q.first();
        // Field names are looked up without regard to case ("N", "Fio"). The numeric keeps its
        // three scale digits from numeric(12,3) in raw text.
        QCOMPARE(q.field("N").raw().toString(), QStringLiteral("1234.500"));  // decimals keep their exact text
        QCOMPARE(q.field("Fio").asString(), QStringLiteral("Иванов И.И."));
        QCOMPARE(q.field("d").asDate(), QDate(2026, 3, 5));
        QCOMPARE(q.field("ts").asDateTime(), QDateTime(QDate(2026, 3, 5), QTime(8, 30)));
        QCOMPARE(q.field("f").asFloat(), 1.255);
        QCOMPARE(q.field("naimen").type(), db::FieldType::Integer);
        q.setRecNo(99);
        QCOMPARE(q.recNo(), 4);
        // With true, the match ignores letter case, so "абажур" finds 'Абажур' in row 3. Without
        // it, the same call finds nothing.
        QVERIFY(q.locate("marka", QStringLiteral("абажур"), true));
        QCOMPARE(q.field("id").asInteger(), 3);
        QVERIFY(!q.locate("marka", QStringLiteral("абажур")));
        // An unknown field name throws instead of yielding an empty field.
        QVERIFY_THROWS_EXCEPTION(db::UsageError, q.field("nosuch"));

        // displayText follows the default locale. Russian gives a decimal comma, drops the
        // trailing zeros of 1234.500, writes dates as dd.MM.yyyy, and shows a timestamp at
        // midnight (row 4) as its date alone. fieldAt reads any row by number without moving the
        // cursor. The C locale is restored right after so later tests do not depend on it.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(q.fieldAt(1, "n").displayText(), QStringLiteral("1234,5"));
        QCOMPARE(q.fieldAt(1, "d").displayText(), QStringLiteral("05.03.2026"));
        QCOMPARE(q.fieldAt(1, "ts").displayText(), QStringLiteral("05.03.2026 08:30:00"));
        QCOMPARE(q.fieldAt(4, "ts").displayText(), QStringLiteral("01.01.2027"));
        QCOMPARE(q.fieldAt(2, "f").displayText(), QStringLiteral("0,1"));
        QLocale::setDefault(QLocale::c());
        // Closing discards the rows, so recordCount falls to 0.
        q.close();
        QVERIFY(!q.isOpen());
        QCOMPARE(q.recordCount(), 0);
    }

    // Result columns are described from the result itself: names as the statement gave them (any
    // letters), and the kind of every date and time.
    void resultColumnsDescribed() {
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select 1 as \"Сумма итого\", time '08:30' as t, timestamptz '2026-03-05 08:30+00' as tz, "
                                "date '2026-03-05' as \"дата\", 1.5::numeric(10,2) as n, 'x'::varchar(20) as v, d, ts from tst "
                                "order by id limit 1"));
        q.open();
        // Each column's kind comes from the result: an integer literal is Integer, a time without
        // a date is Other, timestamptz is DateTime alongside plain timestamp, numeric is Decimal,
        // varchar is Text. Quoted names keep their spaces and Cyrillic letters exactly.
        const struct { const char* name; db::FieldType type; } expected[] = {
            {"Сумма итого", db::FieldType::Integer}, {"t", db::FieldType::Other},   {"tz", db::FieldType::DateTime},
            {"дата", db::FieldType::Date},          {"n", db::FieldType::Decimal}, {"v", db::FieldType::Text},
            {"d", db::FieldType::Date},              {"ts", db::FieldType::DateTime},
        };
        QCOMPARE(q.fieldDefs().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(q.fieldDefs()[i].name, QString::fromUtf8(expected[i].name));
            QCOMPARE(int(q.fieldDefs()[i].type), int(expected[i].type));
        }
        // Column 5 is the varchar(20), and its size is the declared length, 20.
        QCOMPARE(q.fieldDefs()[5].size, 20);
        QCOMPARE(q.field(QStringLiteral("дата")).asDate(), QDate(2026, 3, 5));
        QCOMPARE(q.field(QStringLiteral("Сумма итого")).asInteger(), 1);
    }

    // These filters are evaluated on the client, over rows already fetched. like ignores letter
    // case, ё and Ё included. A null n satisfies neither = nor <>, so row 3 is missing from
    // "n<>5". A doubled quote inside a literal stands for one apostrophe.
    void clientFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("id=") << "id=2" << QList<int>{2};
        QTest::newRow("naimen=0") << "naimen=0" << QList<int>{1, 3};
        QTest::newRow("b_excluded=0 and naimen=1") << "b_excluded=0 and naimen=1" << QList<int>{4};
        QTest::newRow("like prefix Cyrillic") << "fio like 'Ив%'" << QList<int>{1, 2};
        // '%АБ%' matches 'КБ-12 аб' and 'Абажур' but not 'РК-500' or 'O''Brien'.
        QTest::newRow("like any case") << "marka like '%АБ%'" << QList<int>{2, 3};
        QTest::newRow("like ё in other case") << "fio like 'Ё%'" << QList<int>{4};
        QTest::newRow("quote doubled") << "marka like 'O''B%'" << QList<int>{4};
        QTest::newRow("text equality") << "fio='Петров А.А.'" << QList<int>{3};
        QTest::newRow("null matches nothing") << "n<>5" << QList<int>{1, 2, 4};
        QTest::newRow("nothing") << "id=77" << QList<int>{};
    }
    // The filter is set first, then switched on. While filtered, navigation and recordCount see
    // only matching rows. Switching it off brings the count back to 4 without reopening.
    void clientFilters() {
        QFETCH(QString, filter);
        QFETCH(QList<int>, ids);
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select * from tst order by id"));
        q.open();
        q.setFilter(filter);
        q.setFiltered(true);
        QList<int> got;
        for (q.first(); !q.eof(); q.next()) got << q.field("id").asInteger();
        QCOMPARE(got, ids);
        QCOMPARE(q.recordCount(), ids.size());
        q.setFiltered(false);
        QCOMPARE(q.recordCount(), 4);
    }

    // The search boxes' filters over names: the text as typed, in any letter case, emoji whole,
    // wildcards and the backslash as plain characters, leading blanks ignored.
    void searchFilters_data() {
        QTest::addColumn<bool>("contains");  // false: the name begins with the text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        // A box holding only blanks is the same as an empty one, so the filter matches every row.
        const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // Rows 1 and 11 share the first UTF-16 unit of their emoji. A prefix ending in one emoji
        // must therefore not match the other, so the comparison has to treat each surrogate pair
        // whole. "😀" alone matches only row 3, which starts with it.
        QTest::newRow("begins: an emoji alone") << false << "😀" << QList<int>{3};
        QTest::newRow("begins: ends in an emoji") << false << "Ив😀" << QList<int>{1};
        QTest::newRow("begins: the other emoji") << false << "ив😁" << QList<int>{11};
        QTest::newRow("begins: emoji inside, other case") << false << "ИВ😀АН" << QList<int>{1};
        // Leading spaces and tabs are stripped, but a trailing space is kept. "иван " therefore
        // matches nothing: no name has a space after Иван.
        QTest::newRow("begins: leading blanks ignored") << false << "  ив" << QList<int>{1, 2, 11};
        QTest::newRow("begins: a tab before") << false << "\tиван" << QList<int>{2};
        QTest::newRow("begins: blanks only") << false << "   " << all;
        QTest::newRow("begins: trailing blank kept") << false << "иван " << QList<int>{};
        // Percent, underscore, asterisk and backslash match only themselves. "a_" finds 'A_B' (row
        // 6) but not 'AxB' (row 7). "c:\" finds 'C:\dir' but not 'C:dir'.
        QTest::newRow("begins: percent") << false << "100%" << QList<int>{4};
        QTest::newRow("begins: underscore") << false << "a_" << QList<int>{6};
        QTest::newRow("begins: asterisk") << false << "a*" << QList<int>{8};
        QTest::newRow("begins: backslash at the end") << false << "c:\\" << QList<int>{9};
        QTest::newRow("begins: backslash inside") << false << "c:\\d" << QList<int>{9};
        QTest::newRow("contains: an emoji") << true << "😀" << QList<int>{1, 3};
        QTest::newRow("contains: the other emoji") << true << "😁" << QList<int>{11};
        QTest::newRow("contains: emoji inside, other case") << true << "в😀А" << QList<int>{1};
        QTest::newRow("contains: percent") << true << "%" << QList<int>{4};
        QTest::newRow("contains: underscore") << true << "_" << QList<int>{6};
        QTest::newRow("contains: asterisk") << true << "*" << QList<int>{8};
        QTest::newRow("contains: backslash") << true << "\\" << QList<int>{9};
        // "0% с" occurs only in '100% сталь'. If % were a wildcard, '1000 сталь' would match as
        // well.
        QTest::newRow("contains: percent and more") << true << "0% с" << QList<int>{4};
        QTest::newRow("contains: leading blanks ignored") << true << "  ван" << QList<int>{2};
        // A lone apostrophe must still yield a filter that parses. No name in srch holds one, so
        // nothing matches.
        QTest::newRow("contains: a quote") << true << "'" << QList<int>{};
    }
    // The filter text is built by FilterLikeContains or FilterLikePrefix, then applied through the
    // same client filter as clientFilters. On failure the generated filter text is printed.
    void searchFilters() {
        QFETCH(bool, contains);
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        const QString filter = contains ? db::FilterLikeContains(QStringLiteral("name"), typed)
                                        : db::FilterLikePrefix(QStringLiteral("name"), typed);
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select * from srch order by id"));
        q.open();
        q.setFilter(filter);
        q.setFiltered(true);
        QList<int> got;
        for (q.first(); !q.eof(); q.next()) got << q.field("id").asInteger();
        QVERIFY2(got == ids, qPrintable(filter));
    }

    // What a card refuses in a name before it is stored.
    void typedText_data() {
        // Printable oddities pass: quotes, backslash, wildcards, emoji, no-break space and soft
        // hyphen. Refused: C0 controls including tab, line feed, carriage return, NUL and escape,
        // plus DEL, C1 controls, the line separator, and any surrogate half that is not part of a
        // high-then-low pair.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Cyrillic with ё") << "Фёдоров Ё.Ё." << false;
        QTest::newRow("quotes, backslash, wildcards") << "O'Brien \\ 100% a_b *" << false;
        QTest::newRow("emoji") << "Ив😀ан" << false;
        QTest::newRow("no-break space") << "Цех\u00a01" << false;
        QTest::newRow("soft hyphen") << "Кон\u00adвектор" << false;
        QTest::newRow("tab") << "Иванов\tИ." << true;
        QTest::newRow("line feed") << "Иванов\nИ." << true;
        QTest::newRow("carriage return") << "Иванов\rИ." << true;
        QTest::newRow("NUL") << QStringLiteral("Иванов") + QChar(0) + QStringLiteral("И.") << true;
        QTest::newRow("NUL at the end") << QStringLiteral("Иванов") + QChar(0) << true;
        QTest::newRow("escape") << "\x1b[31mИванов" << true;
        QTest::newRow("delete") << "Иванов\x7f" << true;
        QTest::newRow("C1 control") << "Иванов\u009b" << true;
        QTest::newRow("line separator") << "Иванов\u2028И." << true;
        QTest::newRow("half a surrogate pair") << QStringLiteral("Ив") + QChar(0xD83D) + QStringLiteral("ан") << true;
        QTest::newRow("low half alone at the end") << QStringLiteral("Ив") + QChar(0xDE00) << true;
        QTest::newRow("halves reversed") << QStringLiteral("Ив") + QChar(0xDE00) + QChar(0xD83D) << true;
    }
    void typedText() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // HasForbiddenChars and TypedTextError agree row by row: the error text is empty exactly
        // when the text is not refused, and the message names the field it was given.
        QCOMPARE(db::HasForbiddenChars(text), refused);
        const QString error = db::TypedTextError(QStringLiteral("ФИО"), text);
        QCOMPARE(error.isEmpty(), !refused);
        if (refused)
            QCOMPARE(error, QStringLiteral("Поле «ФИО» содержит недопустимые символы (перевод строки, табуляцию или другие "
                                           "управляющие символы). Уберите их."));
    }

    void badFilterIsRefused() {
        // Parse throws UsageError both on an unterminated string and on a comparison with no
        // operator.
        QVERIFY_THROWS_EXCEPTION(db::UsageError, db::Filter::Parse(QStringLiteral("fio like 'open")));
        QVERIFY_THROWS_EXCEPTION(db::UsageError, db::Filter::Parse(QStringLiteral("id 5")));
    }

    // The same text is stored two ways: as a bound parameter (id 10) and as a QuoteText literal
    // sent through executeDirect (id 11). Both must read back identical. A like search for the
    // literal "100%" then finds both rows.
    void textRoundTripsUnchanged() {
        // a name typed by a user: apostrophes, backslashes, Cyrillic, a percent sign
        const QString name = QStringLiteral("О'Коннор-Д'Артаньян \\ «Ёлка» 100%");
        db::Command ins(m_conn, QStringLiteral("insert into tst(id, fio) values (10, :fio)"));
        ins.setParam("fio", name);
        QCOMPARE(ins.execute(), 1);
        m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (11, ") + db::QuoteText(name) + QStringLiteral(")"));
        db::Dataset q(m_conn);
        // The C++ '\\' reaches the server as a single backslash, the escape character the text
        // from EscapeLike is used with here.
        q.setSql(QStringLiteral("select fio from tst where id in (10, 11) and fio like '%' || :p || '%' escape '\\' order by id"));
        q.setParam("p", db::EscapeLike(QStringLiteral("100%")));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.fieldAt(1, "fio").asString(), name);
        QCOMPARE(q.fieldAt(2, "fio").asString(), name);
        // The rows are removed so later tests see only the seed rows in tst.
        m_conn.executeDirect(QStringLiteral("delete from tst where id >= 10"));
    }

    // 20000 copies of Ж, two bytes each in UTF-8, must come back complete in one cell.
    void longTextReadWhole() {
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select repeat('Ж', 20000) as t"));
        q.open();
        QCOMPARE(q.field("t").asString(), QString(20000, QChar(0x416)));
    }

    void blocksOfRowsReadWhole() {
        // rows come in blocks; cells longer than their buffer (texts, decimals) sit in the middle and
        // at the edges of blocks, next to nulls, booleans, line breaks and padded texts
        db::Dataset q(m_conn);
        // Trace of the expected values: g divisible by 37 (37, 74, …) gives 3000+g letters Ж. g
        // with g % 50 == 1 (1, 51, …) gives sixty 9s, a point and g. Otherwise n is g*1.5 with one
        // decimal: g=3 gives 4.5, g=4 gives 6.0. f is null when g % 3 == 0.
        q.setSql(QStringLiteral(
            "select g as id, case when g % 37 = 0 then repeat('Ж', 3000 + g) else 'имя ' || g end as t, "
            "case when g % 50 = 1 then (repeat('9', 60) || '.' || g)::numeric else g * 1.5 end as n, "
            "case when g % 3 = 0 then null else g::float8 / 4 end as f, g % 2 = 0 as b, "
            "'а' || chr(10) || 'б' as lf, repeat('я' || chr(10), 120 + g % 20) as lines, 'x'::char(4) as pad, date '2024-03-01' + g as d, "
            "(case when g % 64 = 0 then repeat('ё', 400) end)::varchar(300) as v "
            "from generate_series(1, 300) g order by g"));
        q.open();
        QCOMPARE(q.recordCount(), 300);
        for (int g = 1; g <= 300; ++g) {
            // Each row is visited by number rather than in sequence, so rows are read by position
            // regardless of which block of rows they arrived in.
            q.setRecNo(g);
            QCOMPARE(q.field("id").asInteger(), g);
            QCOMPARE(q.field("t").asString(), g % 37 == 0 ? QString(3000 + g, QChar(0x416)) : QStringLiteral("имя %1").arg(g));
            const QString n = g % 50 == 1 ? QString(60, QLatin1Char('9')) + QStringLiteral(".%1").arg(g)
                                          : QString::number(g * 15 / 10) + (g % 2 ? QStringLiteral(".5") : QStringLiteral(".0"));
            QCOMPARE(q.field("n").raw().toString(), n);
            QCOMPARE(q.field("f").isNull(), g % 3 == 0);
            if (g % 3) QCOMPARE(q.field("f").asFloat(), g / 4.0);
            // A boolean reads as "1" or "0" through asString.
            QCOMPARE(q.field("b").asString(), g % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(q.field("lf").asString(), QStringLiteral("а\nб"));
            QCOMPARE(q.field("lines").asString(), QStringLiteral("я\n").repeated(120 + g % 20));
            // char(4) keeps its trailing blanks: 'x' reads back as 'x   '.
            QCOMPARE(q.field("pad").asString(), QStringLiteral("x   "));
            QCOMPARE(q.field("d").asDate(), QDate(2024, 3, 1).addDays(g));
            // v is null except when g is a multiple of 64 (64, 128, 192, 256). There the 400
            // letters ё are cut by the varchar(300) cast to 300.
            QCOMPARE(q.field("v").isNull(), g % 64 != 0);
            if (g % 64 == 0) QCOMPARE(q.field("v").asString(), QString(300, QChar(0x451)));
        }
    }

    // The Transaction goes out of scope without commit when the exception leaves the block. Row 20
    // is then absent, and the connection reports no open transaction.
    void failedStatementInTransactionLeavesNothing() {
        try {
            db::Transaction tx(m_conn);
            m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (20, 'первая')"));
            m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (1, 'дубль ключа')"));  // fails
            m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (21, 'после ошибки')"));
            tx.commit();
            QFAIL("the duplicate key must fail");
        } catch (const db::DbError& e) {
            // The SQLSTATE and the server's own message both travel in DbError.
            QCOMPARE(e.sqlState(), QStringLiteral("23505"));
            QVERIFY(e.serverText().contains(QStringLiteral("duplicate key")));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from tst where id >= 20")), QStringLiteral("0"));
        QVERIFY(!m_conn.inTransaction());

        {  // committed work lands
            // The committed insert through a Command is counted afterwards, so commit makes work
            // visible beyond the transaction.
            db::Transaction tx(m_conn);
            db::Command c(m_conn, QStringLiteral("insert into tst(id, fio) values (:id, 'есть')"));
            c.setParam("id", 22);
            c.execute();
            tx.commit();
        }
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from tst where id = 22")), QStringLiteral("1"));
        m_conn.executeDirect(QStringLiteral("delete from tst where id = 22"));
    }

    void afterAFailedStatementTheTransactionTakesNoMore() {
        // the driver does not roll a failed statement back on its own (no savepoint around every
        // statement): the server refuses the transaction's later statements until it is rolled back,
        // so work that went on after an error could never commit half a save
        {
            db::Transaction tx(m_conn);
            m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (30, 'первая')"));
            QVERIFY_THROWS_EXCEPTION(db::DbError, m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (1, 'дубль')")));
            try {
                m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (31, 'после ошибки')"));
                QFAIL("a statement after the error must be refused");
            } catch (const db::DbError& e) {
                // This is the state the server gives to every statement sent after the transaction
                // failed, not the duplicate-key state of the failing insert.
                QCOMPARE(e.sqlState(), QStringLiteral("25P02"));
            }
            // Only an explicit rollback ends the refused state. Afterwards the same connection
            // accepts statements again.
            tx.rollback();
        }
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from tst where id >= 30")), QStringLiteral("0"));
        m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (32, 'дальше')"));  // the session goes on
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from tst where id = 32")), QStringLiteral("1"));
        m_conn.executeDirect(QStringLiteral("delete from tst where id = 32"));
    }

    // The inner Transaction is destroyed without commit, which rolls back the whole unit,
    // including the outer insert of row 30. The outer commit then throws UsageError, and the count
    // is taken while outer is still in scope.
    void innerRollbackCannotBeCommitted() {
        db::Transaction outer(m_conn);
        m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (30, 'внешняя')"));
        {
            db::Transaction inner(m_conn);
            m_conn.executeDirect(QStringLiteral("insert into tst(id, fio) values (31, 'внутренняя')"));
        }  // left without commit: the whole unit is rolled back
        QVERIFY_THROWS_EXCEPTION(db::UsageError, outer.commit());
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from tst where id >= 30")), QStringLiteral("0"));
    }

    // A failed open throws DbError and leaves the dataset closed. The same Dataset then accepts
    // new SQL and opens normally, proving the connection did not stay in an error state.
    void serverErrorKeepsConnectionUsable() {
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select * from no_such_table"));
        try {
            q.open();
            QFAIL("must fail");
        } catch (const db::DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
            QVERIFY(e.serverText().contains(QStringLiteral("no_such_table")));
        }
        QVERIFY(!q.isOpen());
        q.setSql(QStringLiteral("select 1 as one"));
        q.open();
        QCOMPARE(q.field("one").asInteger(), 1);
    }

    // The test expects the session opened through Connection to report jit as off.
    void sessionRunsWithoutJit() {
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select current_setting('jit') as jit"));
        q.open();
        QCOMPARE(q.field("jit").asString(), QStringLiteral("off"));
    }

    // DateLiteral emits to_date with a DD.MM.YYYY pattern. QuoteText and FilterLiteral double an
    // apostrophe and wrap the text in quotes. On the server, 2026-12-01 plus 31 days is
    // 2027-01-01.
    void statementHelpers() {
        QCOMPARE(db::DateLiteral(QDate(2026, 3, 5)), QStringLiteral("to_date('05.03.2026', 'DD.MM.YYYY')"));
        QCOMPARE(db::QuoteText(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
        QCOMPARE(db::FilterLiteral(QStringLiteral("Д'Арк")), QStringLiteral("'Д''Арк'"));
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select ") + db::DateLiteral(QDate(2026, 12, 1)) + QStringLiteral(" + 31 as d"));
        q.open();
        QCOMPARE(q.field("d").asDate(), QDate(2027, 1, 1));
    }

    // The tests that share one database start from what a fresh clone holds: rows of every kind, the
    // reserved rows changed, a closed month with entries, sequences moved on, a trigger and a function
    // added, all brought back.
    void resetDatabaseIsAFreshClone() {
        // fresh serves only as a reference for what a new clone holds. reused is marked with
        // keep() so that reset can bring it back to that state.
        const TestDb fresh;
        TestDb reused;
        reused.keep();
        const testsupport::Fixture fx = testsupport::Fixture::Create(reused);
        fx.addEntry(reused, fx.ivanov, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
        reused.exec(QStringLiteral(
            "insert into accounts_dep.h_tabel(w_id, month, year, smena, d2) values (%1, 3, 2026, 1, 8);"
            "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) values (%2, 7777, %1, '2026-03-03', 3, 2026, 4, 150);"
            "insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time) values (1, %1, 87.5, 4);"
            "insert into accounts_dep.painting_temp(id_p, id_w, v_id) values (%1, %1, 7780);"
            "insert into cmn_department.department(id, s_code, s_caption) values (1, '1', 'Цех');"
            "insert into hrms_staffpos.staffpos(id, s_code, s_caption) values (1, '1', 'Сварщик');"
            "insert into adm_role.roles(id, s_name, s_caption) values (1, 'tabel_admin', 'Администратор');"
            "update accounts_dep.ver set d = 5, delim = ',';"
            "update accounts_dep.oper set cena_new = 3 where id = 7777;"
            "delete from accounts_dep.norm where id = 7783;"
            "insert into accounts_dep.month_lock(i_year, i_mnth) values (2026, 3);"
            "select nextval('accounts_dep.smena_id_seq');"
            "create function public.refuse() returns trigger language plpgsql as $$ begin raise exception 'нет'; end $$;"
            "create trigger refuse before insert on accounts_dep.norm for each row execute function public.refuse();")
                        .arg(fx.ivanov).arg(fx.group));
        // The changes above must show up in contents; otherwise the equality after reset would
        // prove nothing.
        QVERIFY(reused.contents() != fresh.contents());
        reused.reset();  // throws when anything differs from what was kept
        QCOMPARE(reused.contents(), fresh.contents());
        // The log table is also back to empty after reset.
        QCOMPARE(reused.scalar(QStringLiteral("select count(*) from accounts_dep.change_log")), QStringLiteral("0"));
        // the ids a fresh clone hands out
        const testsupport::Fixture again = testsupport::Fixture::Create(reused);
        QCOMPARE(again.ivanov, fx.ivanov);
        QCOMPARE(again.product, fx.product);
        QCOMPARE(again.group, fx.group);
    }
};

// Runs the test class without a GUI application. The included moc file supplies the Q_OBJECT code
// for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDbLayer)
#include "test_db.moc"
