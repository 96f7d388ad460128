// The workbook bridge against libxlsxwriter used directly: the same 2000 rows × 40 cells (a name, day
// hours, money with a decimal comma) written and saved both ways, medians of 9 interleaved runs; the
// last line is the goal's ratio: RATIO G6 workbook <bridge-ms> <direct-ms> <ratio> 1.5.
//   bench_workbook
#include "Timing.h"
#include "core/excel/ExcelBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
constexpr int kRows = 2000, kColumns = 40;

// Column 1 is a name text, the last column a money text with a decimal comma, and every other
// column a day's hours from 0 to 11, left empty where row plus column is a multiple of 7 (row 3,
// column 4 gives "").
QString Text(int row, int column) {
    if (column == 1) return QStringLiteral("Работник %1 А.Б.").arg(row);
    // For row 5 this gives 185 and the two-digit remainder 05, so "185,05".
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
    // The hook answers true without launching anything, so ExcelVisible only saves.
    excel::SetOpenFileHook([](const QString&) { return true; });
    const auto bridge = [&] {
        excel::ExcelRef xl;
        excel::ExcelOpen(xl, QStringLiteral("bench"));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                excel::ExcelWriteCell(1, c + 1, r + 1, cells[size_t(r)][size_t(c)], false, true, false, xl);
        excel::ExcelVisible(1, xl);
        // The saved file is removed so that runs do not fill the temporary folder; each run still
        // gets its own new name.
        QFile::remove(xl.filePath());
    };
    const QByteArray direct = QDir(dir.path()).filePath(QStringLiteral("direct.xlsx")).toLocal8Bit();
    const auto plain = [&] {
        lxw_workbook* wb = workbook_new(direct.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const QString& t = cells[size_t(r)][size_t(c)];
                // Empty texts are skipped here, as the bridge skips them too, so both ways write
                // the same cells.
                if (t.isEmpty()) continue;
                bool ok = false;
                // The comma becomes a point, so "185,05" is written as the number 185.05, while
                // the name texts fail to parse and are written as strings.
                const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (ok) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
                else worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
            }
        workbook_close(wb);
    };
    std::vector<double> ways[2];
    // The two ways alternate inside one loop so that drift in the machine's load falls on both
    // alike.
    for (int i = 0; i < 9; ++i) {
        ways[0].push_back(bench::Ms(bridge));
        ways[1].push_back(bench::Ms(plain));
    }
    double median[2];
    for (int w = 0; w < 2; ++w) {
        std::sort(ways[w].begin(), ways[w].end());
        // With 9 sorted runs, index 4 is the exact middle value.
        median[w] = ways[w][ways[w].size() / 2];
    }
    std::printf("\nworkbook of %d x %d cells                                      ms (median of 9)\n", kRows, kColumns);
    bench::Line(QStringLiteral("through the bridge"), median[0]);
    bench::Line(QStringLiteral("libxlsxwriter directly"), median[1], QStringLiteral("(bridge / direct %1)").arg(median[0] / median[1], 0, 'f', 2));
    const double ratio = median[0] / median[1];
    std::printf("RATIO G6 workbook %.1f %.1f %.3f 1.5%s\n", median[0], median[1], ratio, ratio > 1.5 ? "  OVER" : "");
    return ratio > 1.5 ? 1 : 0;
}
