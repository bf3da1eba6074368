#pragma once

// CPU-time measurement shared by the benchmarks that time pure computation.

#include <algorithm>
#include <ctime>
#include <vector>

namespace brelic::bench {

// This thread's CPU time: on a shared machine wall time mostly measures the
// other processes.
inline double threadMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The whole process's CPU time, every thread's: for work handed to another
// thread while this one waits.
inline double processMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The median CPU time of `runs` calls of f.
template <class F>
double medianMillis(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = threadMillis();
        f();
        times.push_back(threadMillis() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace brelic::bench
