#include "windows/app/Unit6.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "windows/ui/Messages.h"
#include "db/SqlText.h"

#include <QUuid>

TDataModule6* DataModule6 = nullptr;

namespace {
QString Lines(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines) out << QString::fromUtf8(l);
    return out.join(QLatin1Char('\n'));
}
}  // namespace

QString TDataModule6::SmenaSql(int smena) {
    const QString n = QString::number(smena);
    QString sql = Lines({
        "select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio,",
        "izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,",
        "oper.naimen, smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,",
        "smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,",
        "smena.id_gds_use, smena.id_cons_use",
        "from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper",
        "where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and oper.vid=vid_oper.id",
    });
    if (smena == 1)
        sql += QStringLiteral("\nand smena.smena=1 and smena.data=:data and ok!=:ok"
                              "\norder by fio, izdel.marka, vid_oper.vid, oper.naimen, color");
    else
        sql += QStringLiteral("\nand smena.smena=") + n + QStringLiteral(" and smena.data=:data and ok<>:ok\norder by fio");
    return sql;
}

QString TDataModule6::HTabelSql(int smena) {
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("coalesce(d%1,0)").arg(d);
    const QString total = days.join(QLatin1Char('+'));
    return QStringList{
        QStringLiteral("select person.s_caption fio, ") + total + QStringLiteral(" as summ,"),
        QStringLiteral("case when ") + total + QStringLiteral("=0 then 0 else"),
        QStringLiteral("(sum(s.cena*(kol_vo-brak))/(") + total + QStringLiteral(")) end ::numeric(10,2) as average_price,"),
        QStringLiteral("sum(s.cena*(kol_vo-brak))::numeric(10,2) as cena_all, h_tabel.*"),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where "),
        QStringLiteral("h_tabel.w_id=person.s_code::integer and h_tabel.smena=") + QString::number(smena) +
            QStringLiteral(" and month=:mnth and s.w_id = h_tabel.w_id and"),
        QStringLiteral("h_tabel.year=:yea and s.data >=:date1 and s.data <:date2"),
        QStringLiteral("group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id "),
        QStringLiteral("order by fio"),
    }.join(QLatin1Char('\n'));
}

QString TDataModule6::OperSql() {
    return Lines({
        "SELECT izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption,",
        "(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,",
        "count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid",
        "from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, cmn_classifier.item i",
        "where OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id =izdel.id_class_item",
        "group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption",
        "order by izdel.marka, vid_oper.vid, oper.naimen",
    });
}

TDataModule6::TDataModule6(QObject* parent)
    : QObject(parent),
      Oper_del(ADO_DB, QStringLiteral("delete from accounts_dep.oper where id=:id")),
      DelSmena(ADO_DB), H_Tabel_ins(ADO_DB), SQL_exec(ADO_DB), Oper_ins(ADO_DB), Oper_ed(ADO_DB) {
    auto make = [this](const QString& sql) {
        auto* d = new db::Dataset(ADO_DB, this);
        d->setSql(sql);
        return d;
    };
    Workers = make(QStringLiteral("select * from accounts_dep.person order by fio"));
    Control = make(QString());
    Izdel = make(QStringLiteral("select *  from accounts_dep.IZDEL order by marka"));
    Oper = make(OperSql());
    Vid_oper = make(QStringLiteral("select * from accounts_dep.VID_OPER order by vid"));
    Smena1 = make(SmenaSql(1));
    Smena2 = make(SmenaSql(2));
    Smena3 = make(SmenaSql(3));
    Smena4 = make(SmenaSql(4));
    H_Tabel_1 = make(HTabelSql(1));
    H_Tabel_2 = make(HTabelSql(2));
    H_Tabel_3 = make(HTabelSql(3));
    StagingOwner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DataModule6 = this;
}

TDataModule6::~TDataModule6() {
    if (DataModule6 == this) DataModule6 = nullptr;
    // the datasets are children: close them before the connection goes
    for (db::Dataset* d : findChildren<db::Dataset*>()) d->close();
}

db::Dataset* TDataModule6::SmenaQuery(int smenaNo) const {
    switch (smenaNo) {
    case 2: return Smena2;
    case 3: return Smena3;
    case 4: return Smena4;
    default: return Smena1;
    }
}

db::Dataset* TDataModule6::HTabelQuery(int smena) const {
    switch (smena) {
    case 2: return H_Tabel_2;
    case 3: return H_Tabel_3;
    default: return H_Tabel_1;
    }
}

bool TDataModule6::CheckExists(const QString& sql, const QString& message) { return CheckExists(sql, db::Params(), message); }

bool TDataModule6::CheckExists(const QString& sql, const db::Params& params, const QString& message) {
    Control->close();
    Control->clearSql();
    Control->addSql(sql);
    Control->params() = params;
    Control->open();
    const qint64 cnt = Control->field(QStringLiteral("cnt")).asInt64();
    Control->close();
    if (cnt > 0) {
        app::ShowMessage(message, QStringLiteral("Ошибка"), app::MB_OK | app::MB_ICONERROR);
        return true;
    }
    return false;
}

QString TDataModule6::NormalizeDecimal(const QString& text) { return db::NormalizeDecimal(text, DecimalSep); }

namespace app {

bool ConnectDataModule(TDataModule6& dm, const QStringList& args) {
    const ConnectionTarget target = TargetOf(args);
    QString reason = ConnectionArgumentsError(args);
    if (reason.isEmpty()) {
        try {
            dm.ADO_DB.close();
            dm.ADO_DB.open(BuildConnectionString(args));
            return true;
        } catch (const db::DbError& e) {
            reason = e.serverText().simplified();
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what()).simplified();
        }
    }
    ShowMessage(QStringLiteral("Подключение к БД отсутсвует!!!\nБаза данных «%1» на сервере «%2»: %3")
                    .arg(target.database, target.server, reason),
                QStringLiteral("Ошибка!"), MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace app
