// The brigade order window: opened from the journal, the operation and the members picked, the live
// preview of the split, the save; a share opened and deleted from the journal through its order; a
// member without a grade rate refused before anything is written.
#include "../support/Fixture.h"
#include "../support/JournalLogin.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "core/refbooks/Workers.h"
#include "db/Connection.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/journal/Unit48.h"
#include "windows/refbooks/Unit132.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;

namespace {
const QDate kSaturday(2026, 4, 11);
db::Decimal D(const char* text) { return db::Decimal::Parse(QString::fromLatin1(text)).value(); }
}  // namespace

class TestBrigadeWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    int m_sidorov = 0;

    QString Q(const QString& sql) const { return m_db->scalar(sql); }

    // The journal after the administrators' login on the Saturday, shift 1.
    std::unique_ptr<TForm1> Journal(Windows& w, const std::function<void(TForm1*)>& inJournal) {
        return testsupport::OpenJournal(w, m_db->args(), QStringLiteral("5836"), kSaturday, 1, inJournal);
    }
    // The workers list and the hours dialog hand back the worker with his hours.
    static void MemberWith(Windows& w, qint64 worker, const QString& hours) {
        w.scripts["TForm5"] = [worker] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", worker));
            Form5->Button2Click();
        };
        w.scripts["TForm132"] = [hours] {
            Form132->Edit1->setText(hours);
            Form132->Button1Click();
        };
    }
    static QString Shares() {
        QStringList s;
        for (int r = 0; r < Form48->Members->rowCount(); ++r) s << Form48->Members->item(r, 6)->text();
        return s.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        db::Connection c;
        c.open(m_db->connectionString());
        refbooks::AddWorker(c, QStringLiteral("Сидоров С.С."), QStringLiteral("Слесарь"), D("120"));
        m_sidorov = Q(QStringLiteral("select id from accounts_dep.person where fio='Сидоров С.С.'")).toInt();
        refbooks::ChangeWorker(c, m_fx.ivanov, QStringLiteral("Иванов И.И."), QStringLiteral("Сварщик"), D("150"));
    }

    void roadOfOneOrder() {
        Windows w;
        MessageScript msgs;
        w.scripts["TForm4"] = [this] {
            QVERIFY(Form4->DBGrid1->dataset()->locate("id", m_fx.oper));
            Form4->Button2Click();
        };
        // a new order: the operation priced for the Saturday, three members, the preview of the split
        w.scripts["TForm48"] = [&] {
            QCOMPARE(Form48->windowTitle(), QStringLiteral("Новый бригадный наряд (48)"));
            QCOMPARE(Form48->DateEdit->date(), kSaturday);
            Form48->OperButtonClick();
            QCOMPARE(Form48->OperEdit->text(), QStringLiteral("РК-500; Сварка; Готовая продукция"));
            Form48->PiecesEdit->setText(QStringLiteral("101"));
            Form48->DefectsEdit->setText(QStringLiteral("1"));
            QCOMPARE(Form48->PriceLabel->text(), QStringLiteral("2,51"));  // 1.255 × 2 (day off)
            QCOMPARE(Form48->AmountLabel->text(), QStringLiteral("251,00 р."));
            MemberWith(w, m_fx.ivanov, QStringLiteral("8"));
            Form48->AddButtonClick();
            MemberWith(w, m_fx.petrov, QStringLiteral("8"));
            Form48->AddButtonClick();
            MemberWith(w, m_sidorov, QStringLiteral("4"));
            Form48->AddButtonClick();
            QCOMPARE(Shares(), QStringLiteral("100,40 100,40 50,20"));  // by hours; Ivanov leads as the first
            // by grade rate: Petrov has none, and the preview says so in red
            Form48->MethodBox->setCurrentIndex(1);
            QCOMPARE(Shares(), QStringLiteral("  "));
            QVERIFY2(Form48->PreviewLabel->text().startsWith(QStringLiteral("У работника «Петров П.П.» не задана тарифная ставка")),
                     qPrintable(Form48->PreviewLabel->text()));
            Form48->SaveButtonClick();
            QCOMPARE(msgs.shown().back().text, Form48->PreviewLabel->text());
            QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.brigade_order")), QStringLiteral("0"));
            // by hours × КТУ ignores rates: back to hours, Sidorov's КТУ is not weighed there either
            Form48->MethodBox->setCurrentIndex(0);
            static_cast<QDoubleSpinBox*>(Form48->Members->cellWidget(2, 4))->setValue(0);
            QCOMPARE(Shares(), QStringLiteral("100,40 100,40 50,20"));
            QVERIFY(Form48->PreviewLabel->text().endsWith(QStringLiteral("Остаток округления 0,00 р. — на долю: Иванов И.И.")));
            Form48->SaveButtonClick();
        };
        qint64 order = 0;
        auto journal = Journal(w, [&](TForm1* j) {
            j->BrigadeButtonClick();
            order = Q(QStringLiteral("select max(id) from accounts_dep.brigade_order")).toLongLong();
            QVERIFY(order > 0);
            QCOMPARE(Q(QStringLiteral("select string_agg(w_id || ':' || cena || ':' || time, ' ' order by w_id) from accounts_dep.smena")),
                     QStringLiteral("%1:100.4:8 %2:100.4:8 %3:50.2:4").arg(m_fx.ivanov).arg(m_fx.petrov).arg(m_sidorov));
            // the journal lists the shares; "Изменить" on one opens its order
            QVERIFY(j->CurSmena->locate("w_id", m_fx.petrov));
            w.scripts["TForm48"] = [&] {
                QCOMPARE(Form48->windowTitle(), QStringLiteral("Бригадный наряд №%1 (48)").arg(order));
                QCOMPARE(Form48->PiecesEdit->text(), QStringLiteral("101"));
                QCOMPARE(Shares(), QStringLiteral("100,40 100,40 50,20"));
            };
            j->Button2Click();
            // "Удалить" on a share deletes the whole order after the question
            QVERIFY(j->CurSmena->locate("w_id", m_sidorov));
            msgs.answer(app::IDYES);
            j->Button3Click();
            QVERIFY2(msgs.shown().back().text.startsWith(QStringLiteral("Запись — доля бригадного наряда №%1").arg(order)),
                     qPrintable(msgs.shown().back().text));
            QCOMPARE(Q(QStringLiteral("select (select count(*) from accounts_dep.brigade_order) + (select count(*) from accounts_dep.smena)"
                                      " + (select count(*) from accounts_dep.h_tabel)")),
                     QStringLiteral("0"));
        });
        QVERIFY(w.allPlayed());
    }

    // The editor's team panel hands its operation, date and worker (the brigadier, with the entry's
    // hours) on to a new order; nothing is written until the order is.
    void fromTheTeamPanel() {
        Windows w;
        MessageScript msgs;
        w.scripts["TForm5"] = [this] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", m_fx.ivanov));
            Form5->Button2Click();
        };
        w.scripts["TForm4"] = [this] {
            QVERIFY(Form4->DBGrid1->dataset()->locate("id", m_fx.oper));
            Form4->Button2Click();
        };
        bool shown = false;
        w.scripts["TForm48"] = [&] {
            shown = true;
            QCOMPARE(Form48->OperEdit->text(), QStringLiteral("РК-500; Сварка; Готовая продукция"));
            QCOMPARE(Form48->DateEdit->date(), kSaturday);
            QCOMPARE(Form48->Members->rowCount(), 1);
            QCOMPARE(Form48->Members->item(0, 0)->text(), QStringLiteral("Иванов И.И."));
            QCOMPARE(Form48->Members->item(0, 1)->checkState(), Qt::Checked);
            QCOMPARE(Form48->Members->item(0, 3)->text(), QStringLiteral("150"));
            Form48->PiecesEdit->setText(QStringLiteral("10"));
            QCOMPARE(Form48->PriceLabel->text(), QStringLiteral("2,51"));
            QCOMPARE(Shares(), QStringLiteral("25,10"));
        };
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            Form11->Edit6->setText(QStringLiteral("8"));
            Form11->BrigadeButtonClick();
        };
        auto journal = Journal(w, [&](TForm1* j) { j->Button1Click(); });
        QVERIFY(shown);
        QCOMPARE(Q(QStringLiteral("select (select count(*) from accounts_dep.brigade_order) + (select count(*) from accounts_dep.smena)")),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(TestBrigadeWindow)
#include "test_brigade_window.moc"
