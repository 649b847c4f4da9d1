// getPara beside the plain scan on inputs the scan can finish, and getPara
// alone on its hardest inputs (the longest walks over digit counts and the
// longest answers). Run with --benchmark_counters_tabular=true.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "parasitic.hpp"
#include "referenceScan.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

void computed(benchmark::State& state) {
    const auto x = state.range(0);
    const auto n = state.range(1);
    for (auto _ : state) benchmark::DoNotOptimize(getPara(x, n));
}

void scanned(benchmark::State& state) {
    const auto x = state.range(0);
    const auto n = state.range(1);
    for (auto _ : state) benchmark::DoNotOptimize(scanForParasitic(x, n, largest));
}

void scannableInputs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"x", "n"})
        ->Args({1, 4})
        ->Args({1, 5})
        ->Args({102565, 4})
        ->Args({1000000, 1});
}

void hardestInputs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"x", "n"})
        ->Args({largest, 9})
        ->Args({largest, 6})
        ->Args({largest, 3})
        ->Args({1, 6})
        ->Args({1, 3})
        ->Args({largest, 12})
        ->Args({-5, 4});
}

}  // namespace

BENCHMARK(computed)->Apply(scannableInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(scanned)->Apply(scannableInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(computed)->Apply(hardestInputs)->Unit(benchmark::kMicrosecond)->Name("computedHardest");

BENCHMARK_MAIN();
