// What one read of the device simulator costs while commands arrive in its
// control file: a read between two looks into the file, a read whose look
// finds nothing new, and one whose look finds a command (appended outside the
// timed part). The simulator runs on the benchmark's own clock, so each read
// is exactly the kind it is meant to be.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <benchmark/benchmark.h>

#include "sim/io.h"
#include "sim/simulator.h"

namespace {

namespace fs = std::filesystem;

enum Look { kNoLook, kLookFindsNothing, kLookFindsACommand };

// The control file goes into a folder of the benchmark's own, gone after.
class ControlFolder {
public:
    ControlFolder()
    {
#ifdef _WIN32
        const char* variable = "LOCALAPPDATA";
        const std::string id = std::to_string(_getpid());
#else
        const char* variable = "XDG_RUNTIME_DIR";
        const std::string id = std::to_string(getpid());
#endif
        dir_ = fs::temp_directory_path() / ("sim_read_bench-" + id);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
#ifdef _WIN32
        _putenv_s(variable, dir_.string().c_str());
#else
        setenv(variable, dir_.c_str(), 1);
#endif
    }
    ControlFolder(const ControlFolder&) = delete;
    ControlFolder& operator=(const ControlFolder&) = delete;
    ~ControlFolder() { fs::remove_all(dir_); }

private:
    fs::path dir_;
};

void BM_SimRead(benchmark::State& bench)
{
    const auto look = static_cast<Look>(bench.range(0));
    ControlFolder folder;
    sim::Simulator simulator;
    double now = 1000.0;
    simulator.Install(now);
    std::string path, why;
    if (!sim::ControlPath(path, why)) {
        bench.SkipWithError(why.c_str());
        return;
    }
    std::ofstream control(path, std::ios::app);
    // Without a look the clock stands still, the next look a poll interval
    // away; with one it moves a whole poll interval each read.
    const double step = look == kNoLook ? 0.0 : sim::ControlFile::kPollSeconds;
    simulator.Read(now);
    int version = 0;
    for (auto _ : bench) {
        if (look == kLookFindsACommand) {
            bench.PauseTiming();
            control << "usb " << 210 + version++ % 2 << '\n' << std::flush;
            bench.ResumeTiming();
        }
        now += step;
        benchmark::DoNotOptimize(simulator.Read(now));
    }
    control.close();
    simulator.Close(now);
}
BENCHMARK(BM_SimRead)->ArgName("look")->Arg(kNoLook)->Arg(kLookFindsNothing)->Arg(kLookFindsACommand);

}  // namespace

BENCHMARK_MAIN();
