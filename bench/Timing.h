#pragma once
// Timing helpers of the benchmark programs: the best of several runs, and one aligned result line.
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <functional>

namespace bench {

// The best of runs timings of f, in milliseconds.
inline double Ms(const std::function<void()>& f, int runs = 1) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

// "what   12.3 note": padded by characters, not bytes, so Cyrillic names line up.
inline void Line(const QString& what, double ms, const QString& note = QString(), int decimals = 1) {
    std::printf("%s %10.*f %s\n", what.leftJustified(58).toUtf8().constData(), decimals, ms, note.toUtf8().constData());
}

}  // namespace bench
