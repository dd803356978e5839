// What one 10 ms tick costs through the real window: the read, the
// evaluation and the writes into the window's labels, panels and buttons,
// with eight channels whose values change on every tick and with all channels
// still. The *_Repaint variants also paint what the tick changed, as the
// event loop does before the next tick.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include "bench/moving_device.h"
#include "app/qt/fonts.h"
#include "measure/defaults.h"
#include "measure/measure.h"
#include "measure/state.h"
#include "ui/qt/paint_counter.h"
#include "ui/qt/application.h"
#include "ui/qt/form1.h"

namespace {

using measure::kChannels;

// Ticks the shown window with the settings of a fresh start; `repaint`
// also delivers the paint events the tick caused.
void RunTicks(benchmark::State& bench, double step, bool repaint)
{
    measure::State s;
    measure::SetChannelDefaults(s);
    s.DLL = true;
    s.entry.sensorwert = &device::SensorwertFrom<&MovingDevice::Sensorwert>;

    ui::TForm1 form(s);
    form.showMaximized();
    MovingDevice::step = step;
    // The first tick of a connection builds the header; settle it and its
    // paint before measuring.
    measure::Timer1Timer(s, form);
    QCoreApplication::processEvents();

    ui::PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    MovingDevice::reads = 0;
    for (auto _ : bench) {
        measure::Timer1Timer(s, form);
        if (repaint)
            QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);

    const auto perTick = [&](long count) {
        return benchmark::Counter(static_cast<double>(count) / static_cast<double>(bench.iterations()));
    };
    // 1 unless the window's own 10 ms timer slipped in an extra tick.
    bench.counters["reads/tick"] = perTick(MovingDevice::reads);
    bench.counters["paints/tick"] = perTick(counter.paints);
    form.setTimerEnabled(false);
}

void BM_WindowTick_Moving(benchmark::State& bench) { RunTicks(bench, 1.0, false); }
void BM_WindowTick_Still(benchmark::State& bench) { RunTicks(bench, 0.0, false); }
void BM_WindowTick_Moving_Repaint(benchmark::State& bench) { RunTicks(bench, 1.0, true); }
void BM_WindowTick_Still_Repaint(benchmark::State& bench) { RunTicks(bench, 0.0, true); }

BENCHMARK(BM_WindowTick_Moving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowTick_Still)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowTick_Moving_Repaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowTick_Still_Repaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    ui::TApplication application(qtArgc, qtArgv);
    app::LoadFonts();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
