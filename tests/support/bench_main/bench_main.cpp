// The shared main of the benchmarks: like the library's own, but a benchmark that reports an
// error (its set-up failed, or a check inside it) makes the program exit with 1, so the test run
// sees it.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include "platform/kelvo.h"

namespace {

class ErrorCountingReporter : public benchmark::ConsoleReporter {
   public:
    int errors = 0;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) errors += run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark that started the platform may leave GPU work in flight: the software Vulkan
    // driver's threads still draw and compile it, and an exit under them crashed inside its shader
    // compiler. The platform's shutdown waits for the GPU and ends the device first.
    if (g_kelvo.initialised) Kelvo_Shutdown();
    if (reporter.errors) fprintf(stderr, "%d benchmark(s) reported an error\n", reporter.errors);
    return reporter.errors ? 1 : 0;
}
