// Start-up to the login window, beside its floor: a window of the toolkit shown after one connect of
// the driver. Both in this process, medians of interleaved runs (the first of each not counted):
//   RATIO G5 start-up <project-ms> <floor-ms> <ratio> 1.5
//   bench_startup <database> <socket folder> [runs]
#include "Timing.h"
#include "app/Startup.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "windows/app/Unit23.h"
#include "windows/journal/Unit1.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application a(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup <database> <socket folder> [runs]\n");
        return 2;
    }
    const QStringList args{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    std::vector<double> program, floor;
    for (int i = 0; i <= runs; ++i) {
        const double p = bench::Ms([&] {
            TForm1 journal(args);
            if (!journal.connected()) {
                std::fprintf(stderr, "no connection\n");
                std::exit(1);
            }
            Form23->show();
            QApplication::processEvents();
        });
        const double f = bench::Ms([&] {
            db::Connection conn;
            conn.open(app::BuildConnectionString(args[0], args[1]));
            QDialog d;
            auto* l = new QVBoxLayout(&d);
            l->addWidget(new QLabel(QStringLiteral("Вход"), &d));
            d.show();
            QApplication::processEvents();
        });
        if (i == 0) continue;  // the first of each loads what the rest find loaded
        program.push_back(p);
        floor.push_back(f);
    }
    const double p = Median(program), f = Median(floor);
    const bool over = p / f > 1.5;
    std::printf("RATIO G5 start-up %.1f %.1f %.3f 1.5%s\n", p, f, p / f, over ? "  OVER" : "");
    return over ? 1 : 0;
}
