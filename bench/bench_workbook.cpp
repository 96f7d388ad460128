// The workbook bridge against libxlsxwriter used directly: the same 2000 rows × 40 cells (a name, day
// hours, money with a decimal comma) written and saved both ways, best of 5, interleaved.
//   bench_workbook
#include "Timing.h"
#include "core/excel/ExcelBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
constexpr int kRows = 2000, kColumns = 40;

QString Text(int row, int column) {
    if (column == 1) return QStringLiteral("Работник %1 А.Б.").arg(row);
    if (column == kColumns) return QStringLiteral("%1,%2").arg(row * 37).arg(row % 100, 2, 10, QLatin1Char('0'));
    return (row + column) % 7 ? QString::number((row + column) % 12) : QString();
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // the texts made once: both ways write the same strings
    std::vector<std::vector<QString>> cells(kRows, std::vector<QString>(kColumns));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) cells[size_t(r)][size_t(c)] = Text(r + 1, c + 1);
    excel::SetExportDir(dir.path());
    excel::SetOpenFileHook([](const QString&) { return true; });
    const auto bridge = [&] {
        excel::ExcelRef xl;
        excel::ExcelOpen(xl, QStringLiteral("bench"));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                excel::ExcelWriteCell(1, c + 1, r + 1, cells[size_t(r)][size_t(c)], false, true, false, xl);
        excel::ExcelVisible(1, xl);
        QFile::remove(xl.filePath());
    };
    const QByteArray direct = QDir(dir.path()).filePath(QStringLiteral("direct.xlsx")).toLocal8Bit();
    const auto plain = [&] {
        lxw_workbook* wb = workbook_new(direct.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const QString& t = cells[size_t(r)][size_t(c)];
                if (t.isEmpty()) continue;
                bool ok = false;
                const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (ok) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
                else worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
            }
        workbook_close(wb);
    };
    double best[2] = {1e9, 1e9};
    for (int i = 0; i < 5; ++i) {
        best[0] = std::min(best[0], bench::Ms(bridge));
        best[1] = std::min(best[1], bench::Ms(plain));
    }
    std::printf("\nworkbook of %d x %d cells                                      ms (best of 5)\n", kRows, kColumns);
    bench::Line(QStringLiteral("through the bridge"), best[0]);
    bench::Line(QStringLiteral("libxlsxwriter directly"), best[1], QStringLiteral("(bridge / direct %1)").arg(best[0] / best[1], 0, 'f', 2));
    return 0;
}
