// Timings of the four period reports at factory scale: for one month, the statement (sent and read
// whole), the layout of its rows into pages, both together as the reports window runs them, and the
// painting of the pages to PDF (the first 50 pages, and the whole report), and the preview opened on
// them (shown, with the pages in view painted) beside the toolkit's own preview, which paints every page
// before it shows one.
//   bench_period_reports <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/ReportPainter.h"
#include "windows/ui/ReportPreview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
using bench::Line;
using bench::Ms;
using reports::PeriodReport;

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // the offscreen platform says so for every window shown
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints"))) std::fprintf(stderr, "%s\n", qPrintable(text));
        if (type == QtFatalMsg) std::abort();
    });
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_period_reports <database> <server> [month year]\n");
        return 2;
    }
    const int month = argc > 4 ? std::atoi(argv[3]) : 3, year = argc > 4 ? std::atoi(argv[4]) : 2024;
    const QDate from(year, month, 1), to = from.addMonths(1);
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    QTemporaryDir dir;
    std::printf("\nperiod reports of %02d.%d                                     ms (best of 3)\n", month, year);

    const struct {
        PeriodReport which;
        const char* name;
    } all[] = {
        {PeriodReport::Workers, "Отчет по рабочим"},
        {PeriodReport::WorkersDetail, "Детальный отчет по рабочим"},
        {PeriodReport::Products, "Отчет по продукции"},
        {PeriodReport::ProductsDetail, "Детальный отчет по продукции"},
    };
    for (const auto& r : all) {
        const QString name = QString::fromUtf8(r.name);
        // the statement alone: sent, run and read whole
        int rows = 0;
        reports::Table table;
        const double statement = Ms([&] {
            db::Dataset q(conn);
            q.setSql(reports::PeriodReportSql(r.which));
            reports::BindPeriod(q, r.which, from, to);
            q.open();
            rows = q.recordCount();
            table = reports::Table::FromDataset(q);
        }, 3);
        const reports::HourTotals totals = reports::ReadHourTotals(conn, from, to);
        const reports::ReportDefinition def =
            reports::PeriodReportDefinition(r.which, reports::PeriodReportTitle(r.which, from, to), totals);
        const double layout = Ms([&] { reports::Prepare(def, table); }, 3);
        // as the window runs it: statement, footers' totals and layout
        reports::PreparedReport pages;
        const double prepared = Ms([&] { pages = reports::PreparePeriodReport(conn, r.which, from, to, reports::ProductKind::All); }, 3);
        Line(name + QStringLiteral(": statement"), statement, QStringLiteral("(%1 rows)").arg(rows));
        Line(name + QStringLiteral(": layout"), layout, QStringLiteral("(%1 pages)").arg(pages.pageCount()));
        Line(name + QStringLiteral(": prepared (statement + layout)"), prepared, prepared < 250 ? QStringLiteral("(under 250)") : QStringLiteral("(OVER 250)"));

        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        if (pages.pageCount() >= 50) {
            reports::PreparedReport first50 = pages;
            first50.pages.resize(50);
            const double pdf50 = Ms([&] { reports::WritePdf(first50, path); }, 3);
            Line(name + QStringLiteral(": 50 pages to PDF"), pdf50, pdf50 < 2000 ? QStringLiteral("(under 2000)") : QStringLiteral("(OVER 2000)"));
        }
        const double pdf = Ms([&] { reports::WritePdf(pages, path); }, 1);
        Line(name + QStringLiteral(": whole report to PDF"), pdf, QStringLiteral("(%1 pages)").arg(pages.pageCount()));

        double preview = 1e9;
        for (int i = 0; i < 3; ++i) {
            reports::PreparedReport shown = pages;  // the window takes the pages over, as the windows hand them
            QElapsedTimer t;
            t.start();
            ui::ReportPreview w(std::move(shown));
            w.show();
            w.grab();
            preview = std::min(preview, t.nsecsElapsed() / 1e6);
        }
        Line(name + QStringLiteral(": preview opened"), preview, QStringLiteral("(the pages in view painted)"));
        const double toolkit = Ms([&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setFullPage(true);
            reports::SetPageLayout(pages, printer);
            QPrintPreviewDialog d(&printer);
            QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&](QPrinter* p) { reports::PaintReport(pages, *p); });
            d.show();
            d.grab();
        }, 1);
        Line(name + QStringLiteral(": the toolkit's preview opened"), toolkit, QStringLiteral("(every page painted first)"));
    }
    return 0;
}
