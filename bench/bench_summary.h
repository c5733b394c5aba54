// End-of-run summaries: a benchmark file registers a Summary, which sees
// every finished run (name, counters, errors) and prints its own table
// after all benchmarks have run, e.g. a comparison of peers with ratios.
#pragma once
#include <benchmark/benchmark.h>

namespace quarls_bench {

class Summary {
public:
    virtual void Collect(const benchmark::BenchmarkReporter::Run& run) = 0;
    virtual void Print() = 0;

protected:
    ~Summary() = default;
};

// Registers a summary that lives until the program ends; returns true so it
// can initialise a static.
bool AddSummary(Summary* summary);

}  // namespace quarls_bench
