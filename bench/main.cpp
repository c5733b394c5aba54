// The benchmark program's entry: runs the selected benchmarks with the
// console reporter, passes every run to the registered summaries, then lets
// each summary print its table.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_summary.h"

namespace {

std::vector<quarls_bench::Summary*>& Summaries() {
    static std::vector<quarls_bench::Summary*> summaries;
    return summaries;
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (quarls_bench::Summary* s : Summaries()) s->Collect(run);
    }
};

}  // namespace

bool quarls_bench::AddSummary(Summary* summary) {
    Summaries().push_back(summary);
    return true;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (quarls_bench::Summary* s : Summaries()) s->Print();
    benchmark::Shutdown();
    return 0;
}
