// End-of-run summaries: a benchmark file registers a Summary, which sees
// every finished run (name, counters, errors) and prints its own table
// after all benchmarks have run, e.g. a comparison of peers with ratios.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

// Table cells: a rate rounded to a whole number, "n/a" when the run failed,
// with "!" when its pixels did not match; blank for a run that is missing.
inline std::string RateCell(bool present, bool valid, double rate, bool mismatch) {
    if (!present) return "";
    if (!valid) return "n/a";
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f%s", rate, mismatch ? "!" : "");
    return text;
}

inline std::string RatioCell(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

}  // namespace quarls_bench
