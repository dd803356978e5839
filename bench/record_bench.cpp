// What the recorder adds to one call: sensorwert of the simulator called
// directly, and the same simulator called through the recorder, which
// records each call into a session file (its writer's thread compresses and
// writes meanwhile, as in the program). Both libraries are the built ones,
// loaded by their paths; the simulator stands still, so that every read
// costs it the same. Beside Google Benchmark's mean, each run gives the
// median and the 99th percentile of single calls, each timed on its own
// (the clock's own cost is in both alike).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "device/quellvanz.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
    qv_install_fn install = nullptr;
    qv_sensorwert_fn sensorwert = nullptr;
    qv_USBClose_fn USBClose = nullptr;
};

Entry Load(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        std::abort();
    return {reinterpret_cast<qv_install_fn>(dlsym(library, "install")),
            reinterpret_cast<qv_sensorwert_fn>(dlsym(library, "sensorwert")),
            reinterpret_cast<qv_USBClose_fn>(dlsym(library, "USBClose"))};
}

void BM_Sensorwert(benchmark::State& bench, const char* path)
{
    const fs::path file = fs::temp_directory_path() / ("record_bench-" + std::to_string(getpid()) + ".qvs");
    setenv("QUELLVANZ_SIM", "motion=still ctl=off", 1);
    setenv("QUELLVANZ_RECORD", ("library=" SIM_LIBRARY_PATH " file=" + file.string()).c_str(), 1);
    const Entry entry = Load(path);
    double r[7] = {};
    entry.install(0.0, 0.0, &r[2], &r[3], &r[4], &r[5], &r[6]);
    double v[40] = {};
    std::vector<double> took;
    took.reserve(1 << 20);
    for (auto _ : bench) {
        const auto began = std::chrono::steady_clock::now();
        entry.sensorwert(v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9, v + 10, v + 11, v + 12,
                         v + 13, v + 14, v + 15, v + 16, v + 17, v + 18, v + 19, v + 20, v + 21, v + 22, v + 23,
                         v + 24, v + 25, v + 26, v + 27, v + 28, v + 29, v + 30, v + 31, v + 32, v + 33, v + 34,
                         v + 35, v + 36, v + 37, v + 38, v + 39);
        took.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count());
        benchmark::DoNotOptimize(v);
    }
    entry.USBClose();  // the recorder closes its file
    fs::remove(file);
    std::sort(took.begin(), took.end());
    bench.counters["median_ns"] = took[took.size() / 2];
    bench.counters["p99_ns"] = took[took.size() * 99 / 100];
    bench.counters["max_ns"] = took.back();
}

BENCHMARK_CAPTURE(BM_Sensorwert, direct, SIM_LIBRARY_PATH)->Iterations(200000);
BENCHMARK_CAPTURE(BM_Sensorwert, through_the_recorder, RECORD_LIBRARY_PATH)->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
