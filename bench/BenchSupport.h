// Small helpers shared by the benchmarks: timing, memory, table printing,
// and the measuring database (made once, kept in /tmp).
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>

namespace bench {

// Resident memory now and at its peak, in MiB (Linux /proc).
inline double memoryMiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
inline double rssMiB() { return memoryMiB("VmRSS:"); }
inline double peakMiB() { return memoryMiB("VmHWM:"); }

// Best of `runs` timings of fn, in milliseconds.
inline double bestMs(int runs, const std::function<void()>& fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline void header()
{
    std::printf("%-44s %10s %12s %12s %7s %10s\n", "work", "size", "ours (ms)", "base (ms)", "ratio",
                "peak MiB");
}

inline void row(const char* work, qint64 size, double ours, double base, double peak)
{
    std::printf("%-44s %10lld %12.1f %12.1f %7.2f %10.0f\n", work, static_cast<long long>(size), ours, base,
                base > 0 ? ours / base : 0.0, peak);
    std::fflush(stdout);
}

} // namespace bench
