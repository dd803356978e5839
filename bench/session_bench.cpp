// What a recording costs the caller per call: Writer::Add (a copy into
// memory under a mutex; compressing and writing are the writer's thread's)
// beside a bare copy of the 40 values a read delivers. The file goes to a
// temporary folder; the writer's thread runs as it would in a readout.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "session/session.h"

namespace {

session::Call MovingCall(std::int64_t i)
{
    session::Call c;
    c.began_ns = i * 10'000'000;
    c.began_utc_ns = 1'798'761'600'000'000'000LL + c.began_ns;
    c.took_ns = 3000 + (i & 1023);
    for (std::size_t k = 0; k < 40; ++k)
        c.values[k] = static_cast<double>(i) * 0.001 + static_cast<double>(k);
    return c;
}

void BareCopyOf40Doubles(benchmark::State& state)
{
    const session::Call call = MovingCall(1);
    std::array<double, 40> kept{};
    for (auto _ : state) {
        std::memcpy(kept.data(), call.values.data(), sizeof kept);
        benchmark::DoNotOptimize(kept);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BareCopyOf40Doubles);

// One Add each iteration, at the rate the benchmark runs (far above a
// readout's 100 per second: the writer's thread then also takes its batches
// more often, which a readout never asks of it).
void WriterAdd(benchmark::State& state)
{
    const auto file = std::filesystem::temp_directory_path() / "session_bench.qvs";
    std::string why;
    auto writer = session::Writer::Open(file, session::Header{}, why);
    if (!writer) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::int64_t i = 0;
    session::Call call = MovingCall(0);
    for (auto _ : state) {
        call.began_ns = ++i * 10'000'000;
        call.values[0] = static_cast<double>(i);
        writer->Add(call);
        if ((i & 4095) == 0) {
            state.PauseTiming();  // never more waiting than the writer keeps
            writer->Drain();
            state.ResumeTiming();
        }
    }
    writer.reset();
    std::filesystem::remove(file);
}
BENCHMARK(WriterAdd);

}  // namespace

BENCHMARK_MAIN();
