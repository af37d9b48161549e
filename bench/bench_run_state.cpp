// The cost of putting every subsystem's state back to a first start's, as the
// tests' listener does before every test (nothing made: the usual case).
#include <benchmark/benchmark.h>

#include "app/app_run_state.h"

namespace {

void BM_ResetAllRunState(benchmark::State& state) {
    for (auto _ : state) app_reset_all_run_state();
}
BENCHMARK(BM_ResetAllRunState)->Unit(benchmark::kMicrosecond);

}  // namespace
