// Counts the user-space instructions of a stretch of code through the Linux performance
// counters, for benchmarks that report work in instructions rather than time.
#pragma once

#include <linux/perf_event.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmora_test {

// The user-space instructions this process runs while it is enabled; -1 when the machine has no
// such counter (virtual machines often have none).
struct InstructionCounter {
    int fd = -1;
    InstructionCounter()
    {
        perf_event_attr a;
        memset(&a, 0, sizeof a);
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof a;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = a.exclude_hv = 1;
        fd = (int)syscall(__NR_perf_event_open, &a, 0, -1, -1, 0);
    }
    ~InstructionCounter()
    {
        if (fd >= 0) close(fd);
    }
    void start()
    {
        if (fd < 0) return;
        ioctl(fd, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
    }
    int64_t stop()
    {
        if (fd < 0) return -1;
        ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
        int64_t n = 0;
        return read(fd, &n, sizeof n) == (ssize_t)sizeof n ? n : -1;
    }
};

}  // namespace velmora_test
