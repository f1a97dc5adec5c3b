// Speed of the value services: TextToNumber against the C library's strtod on the short texts of
// the edit boxes, on texts of many digits, TextToInteger, and DrawInRange.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/conversions.h"
#include "services/random_source.h"

namespace {

// What the draw command reads: its own drawn numbers, and the blocked numbers users type. The
// program's texts know their length, as these do; strtod is handed the same bytes, zero-terminated.
constexpr std::array<std::string_view, 8> kShortTexts = {"12", "3.5", " 42", "1e3",
                                                         "-7", "0",   "137", "2147483647"};

void BM_TextToNumber(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string_view text : kShortTexts) {
            benchmark::DoNotOptimize(kestavo::TextToNumber(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kShortTexts.size()));
}
BENCHMARK(BM_TextToNumber);

void BM_Strtod(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string_view text : kShortTexts) {
            benchmark::DoNotOptimize(std::strtod(text.data(), nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kShortTexts.size()));
}
BENCHMARK(BM_Strtod);

void BM_TextToInteger(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string_view text : kShortTexts) {
            benchmark::DoNotOptimize(kestavo::TextToInteger(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kShortTexts.size()));
}
BENCHMARK(BM_TextToInteger);

// A text of n digits should take time in proportion to n.
void BM_TextToNumberManyDigits(benchmark::State& state) {
    const std::string text = "0." + std::string(static_cast<std::size_t>(state.range(0)), '1') +
                             "e" + std::to_string(state.range(0));
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(kestavo::TextToNumber(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextToNumberManyDigits)->RangeMultiplier(10)->Range(10, 1'000'000)->Complexity();

void BM_DrawInRange(benchmark::State& state) {
    kestavo::RandomSource source([] { return std::uint32_t{1000}; });
    for ([[maybe_unused]] auto _ : state) {
        source.SeedFromClock();
        benchmark::DoNotOptimize(source.DrawInRange(1, 50));
    }
}
BENCHMARK(BM_DrawInRange);

}  // namespace

BENCHMARK_MAIN();
