// Processor time of the test process, in all and by thread.
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>

namespace velmora_test {

inline double ProcessCpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Processor time so far of each thread of the process, by thread id, split into the program's own
// threads and the software rasterizer's workers ("llvmpipe-N"). The workers' time grows with the
// machine's load (they wake, spin and lose their caches to other processes), time a graphics
// card's driver does not take; the program's own threads keep theirs. Both empty where /proc has
// no per-thread times.
struct ThreadCpuTimes {
    std::map<long, double> program, rasterizer;
};

inline ThreadCpuTimes ReadThreadCpuTimes()
{
    ThreadCpuTimes times;
#ifdef __linux__
    DIR *d = opendir("/proc/self/task");
    while (dirent *e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.') continue;
        char path[300], name[32] = "";
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        if (FILE *f = fopen(path, "r")) {
            if (!fgets(name, sizeof name, f)) name[0] = 0;
            fclose(f);
        }
        snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", e->d_name);
        unsigned long long ns = 0;
        FILE *f = fopen(path, "r");
        if (f && fscanf(f, "%llu", &ns) == 1)
            (strncmp(name, "llvmpipe-", 9) == 0 ? times.rasterizer : times.program)[atol(e->d_name)] = (double)ns / 1e9;
        if (f) fclose(f);
    }
    if (d) closedir(d);
#endif
    return times;
}

// Seconds of processor time the threads in `now` used since `before`, each thread counted from
// where it stood then (a thread started since from nothing).
inline double CpuSecondsBetween(const std::map<long, double> &before, const std::map<long, double> &now)
{
    double used = 0;
    for (const auto &[thread, seconds] : now) {
        const auto was = before.find(thread);
        used += seconds - (was == before.end() ? 0.0 : was->second);
    }
    return used;
}

}  // namespace velmora_test
