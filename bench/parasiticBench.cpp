// getPara beside the least any query costs: building its result, the same
// std::optional<std::string>, from a buffer holding the answer's text (the
// floor). The plain scan runs beside both where it finishes. Each input is
// measured as getPara, floor, scan in one run; the output ends with a table
// of getPara ÷ floor per input, from the medians when run with
// --benchmark_repetitions (and --benchmark_enable_random_interleaving=true,
// so that load from elsewhere falls on every column alike).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "parasitic.hpp"
#include "referenceScan.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

struct query {
    std::int64_t x;
    std::int64_t n;
};

struct input {
    std::string name;
    std::vector<query> queries;
    bool scannable;  // the scan finds the answer within seconds
};

// 1024 queries, the same in every run: X of every length from 1 to 19 digits,
// and a quarter of raw 64-bit values (half of them at or below 0); N from -12
// to 12 without 0, so most multipliers have no answer.
std::vector<query> mixedQueries() {
    std::mt19937_64 random(20261216);
    std::vector<query> queries;
    for (int i = 0; i < 1024; ++i) {
        std::int64_t x = 0;
        if (i % 4 == 0) {
            x = static_cast<std::int64_t>(random());
        } else {
            const int digits = 1 + static_cast<int>(random() % 19);
            std::int64_t low = 1;
            for (int d = 1; d < digits; ++d) low *= 10;
            const std::int64_t span = digits == 19 ? largest - low : low * 9;
            x = low + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span));
        }
        const auto pick = static_cast<std::int64_t>(random() % 24);
        queries.push_back({x, pick < 12 ? pick - 12 : pick - 11});
    }
    return queries;
}

std::vector<input> inputs() {
    std::vector<input> all;
    auto single = [&](std::int64_t x, std::int64_t n, bool scannable) {
        all.push_back({"x:" + std::to_string(x) + "/n:" + std::to_string(n), {{x, n}}, scannable});
    };
    // The scan finishes on these.
    single(1, 4, true);
    single(1, 5, true);
    single(102565, 4, true);
    single(1000000, 1, true);
    // The longest answers, and the ends: no answer, and X <= 0.
    single(1, 6, false);
    single(largest, 6, false);
    single(largest, 9, false);
    single(1, 3, false);
    single(largest, 3, false);
    single(largest, 2, false);
    single(largest, 1, false);
    single(largest, 12, false);
    single(-5, 4, false);
    all.push_back({"mixed", mixedQueries(), false});
    return all;
}

void computed(benchmark::State& state, const std::vector<query>& queries) {
    for (auto _ : state)
        for (const auto& [x, n] : queries) benchmark::DoNotOptimize(getPara(x, n));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queries.size()));
}

void stringFloor(benchmark::State& state, const std::vector<std::optional<std::string>>& answers) {
    for (auto _ : state) {
        for (const auto& answer : answers) {
            std::optional<std::string> made;
            if (answer) made.emplace(answer->data(), answer->size());
            benchmark::DoNotOptimize(made);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(answers.size()));
}

void scanned(benchmark::State& state, query q) {
    for (auto _ : state) benchmark::DoNotOptimize(scanForParasitic(q.x, q.n, largest));
}

// Benchmark 1.8 replaced a run's error_occurred with skipped (Debian 12 has
// 1.7, Debian 13 1.9).
template <typename benchmarkRun>
bool producedNoTime(const benchmarkRun& run) {
    if constexpr (requires { run.skipped; }) {
        return static_cast<unsigned>(run.skipped) != 0;
    } else {
        return run.error_occurred;
    }
}

double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    const double time = run.GetAdjustedCPUTime();
    switch (run.time_unit) {
        case benchmark::kNanosecond: return time;
        case benchmark::kMicrosecond: return time * 1e3;
        case benchmark::kMillisecond: return time * 1e6;
        case benchmark::kSecond: return time * 1e9;
    }
    return time;
}

// Passes every run to the usual reporter, keeps each benchmark's time per query
// (the median when there are repetitions) and ends with the ratio table.
class ratioReporter : public benchmark::BenchmarkReporter {
public:
    struct row {
        std::string answerDigits;
        std::size_t queries;
        std::map<std::string, double> nanosecondsPerQuery;
        std::map<std::string, bool> fromMedian;
    };

    explicit ratioReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    void addRow(const std::string& name, std::string answerDigits, std::size_t queries) {
        order_.push_back(name);
        rows_[name] = {std::move(answerDigits), queries, {}, {}};
    }

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        display_->ReportRuns(runs);
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (producedNoTime(run) || (run.run_type == Run::RT_Aggregate && !median)) continue;
            const std::string& name = run.run_name.function_name;
            const auto slash = name.find('/');
            const auto found = rows_.find(name.substr(slash + 1));
            if (slash == std::string::npos || found == rows_.end()) continue;
            auto& target = found->second;
            const std::string column = name.substr(0, slash);
            if (!median && target.fromMedian[column]) continue;
            target.nanosecondsPerQuery[column] = nanoseconds(run) / static_cast<double>(target.queries);
            target.fromMedian[column] = median;
        }
    }

    void Finalize() override {
        display_->Finalize();
        // Keep machine-readable output on stdout intact.
        std::ostream& out = dynamic_cast<benchmark::ConsoleReporter*>(display_) ? GetOutputStream()
                                                                                 : GetErrorStream();
        out << "\nCPU time per query; ratio = getPara / floor (building the same result from a buffer)\n";
        char line[160];
        std::snprintf(line, sizeof line, "%-30s %7s %12s %12s %7s %12s\n", "input", "digits",
                      "getPara ns", "floor ns", "ratio", "scan us");
        out << line;
        for (const auto& name : order_) {
            const auto& times = rows_[name].nanosecondsPerQuery;
            const auto computedTime = times.find("getPara");
            const auto floorTime = times.find("floor");
            const auto scanTime = times.find("scan");
            if (computedTime == times.end() || floorTime == times.end()) continue;
            char scan[32] = "-";
            if (scanTime != times.end()) std::snprintf(scan, sizeof scan, "%.0f", scanTime->second / 1e3);
            std::snprintf(line, sizeof line, "%-30s %7s %12.2f %12.2f %7.2f %12s\n", name.c_str(),
                          rows_[name].answerDigits.c_str(), computedTime->second, floorTime->second,
                          computedTime->second / floorTime->second, scan);
            out << line;
        }
    }

private:
    benchmark::BenchmarkReporter* display_;
    std::vector<std::string> order_;
    std::map<std::string, row> rows_;
};

// "58" for one query's answer, "none" without one, "-" for a set of queries.
std::string answerDigits(const std::vector<std::optional<std::string>>& answers) {
    if (answers.size() != 1) return "-";
    return answers.front() ? std::to_string(answers.front()->size()) : "none";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
    ratioReporter reporter(display.get());
    for (const auto& [name, queries, scannable] : inputs()) {
        std::vector<std::optional<std::string>> answers;
        for (const auto& [x, n] : queries) answers.push_back(getPara(x, n));
        reporter.addRow(name, answerDigits(answers), queries.size());

        benchmark::RegisterBenchmark(("getPara/" + name).c_str(), computed, queries)
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), stringFloor, answers)
            ->Unit(benchmark::kNanosecond);
        if (scannable)
            benchmark::RegisterBenchmark(("scan/" + name).c_str(), scanned, queries.front())
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
