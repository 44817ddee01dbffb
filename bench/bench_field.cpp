// Cost of one field evaluation, per catalogue function and per representation, against the
// one C-library complex call it makes; and of one uniform_random call.
//
//   scripts/build.sh && build/bench/bench_field
//
// Each iteration evaluates one of 1024 points spread over [-3, 3] x [-3, 3], so that no
// result can be folded away and branches see a realistic mix.
#include <benchmark/benchmark.h>

#include <array>
#include <complex>
#include <cstdint>

#include "field/field.h"
#include "field/random.h"
#include "run/state.h"

namespace {

constexpr int point_count = 1024;

struct Point {
    float x, y;
};

const std::array<Point, point_count>& points() {
    static const std::array<Point, point_count> grid = [] {
        std::array<Point, point_count> p{};
        for (int i = 0; i < point_count; ++i)
            p[i] = {-3.0f + 6.0f * static_cast<float>(i % 32) / 31.0f + 0.013f,
                    -3.0f + 6.0f * static_cast<float>(i / 32) / 31.0f + 0.007f};
        return p;
    }();
    return grid;
}

void set_params(int32_t function, int32_t representation) {
    params = {};
    params.function_id = function;
    params.coef_a = {1.5f, -0.5f};
    params.coef_b = {0.7f, 0.4f};
    params.shift = {0.5f, -0.25f};
    params.power_n = 3;
    params.representation = representation;
}

// One evaluation per iteration for function range(0) in representation range(1).
void BM_eval_field(benchmark::State& state) {
    set_params(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const auto& p = points();
    int i = 0;
    for (auto _ : state) {
        const FieldSample s = eval_field(p[i].x, p[i].y);
        benchmark::DoNotOptimize(s);
        i = (i + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_eval_field)->ArgNames({"function", "rep"})->ArgsProduct({benchmark::CreateDenseRange(1, 11, 1), {0}});
BENCHMARK(BM_eval_field)->ArgNames({"function", "rep"})->ArgsProduct({{1}, benchmark::CreateDenseRange(1, 6, 1)});

// The library call alone, on the same points, for comparison.
template <std::complex<float> (*op)(const std::complex<float>&)>
void BM_libm(benchmark::State& state) {
    const auto& p = points();
    int i = 0;
    for (auto _ : state) {
        const std::complex<float> r = op(std::complex<float>(p[i].x, p[i].y));
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_libm<std::sqrt<float>>)->Name("BM_libm/csqrtf");
BENCHMARK(BM_libm<std::log<float>>)->Name("BM_libm/clogf");
BENCHMARK(BM_libm<std::exp<float>>)->Name("BM_libm/cexpf");
BENCHMARK(BM_libm<std::sin<float>>)->Name("BM_libm/csinf");
BENCHMARK(BM_libm<std::cos<float>>)->Name("BM_libm/ccosf");

void BM_uniform_random(benchmark::State& state) {
    reset_random_state();
    int32_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(uniform_random(seed));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_uniform_random);

}  // namespace

BENCHMARK_MAIN();
