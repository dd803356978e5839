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

#include "app/startup.h"
#include "measure/measure.h"
#include "measure/state.h"
#include "ui/application.h"
#include "ui/form1.h"

namespace {

using measure::kChannels;

// A connected Velmorix M3 whose twelve slots move by g_step signal periods
// per read (0: all still).
double g_position = 0.0;
double g_step = 0.0;
long g_reads = 0;

void Sensorwert(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6,
                double* P7, double* P8, double* P9, double* P10, double* P11, double* P12,
                double* R1, double* R2, double* R3, double* R4, double* R5, double* R6,
                double* R7, double* R8, double* R9, double* R10, double* R11, double* R12,
                double* F1, double* F2, double* F3, double* F4, double* F5, double* F6,
                double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,
                double* Verbunden, double* USB_Version, double* PID, double* Reserve)
{
    ++g_reads;
    g_position += g_step;
    double* readings[] = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12};
    double* statuses[] = {R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12};
    double* codes[] = {F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12};
    for (int slot = 0; slot < 12; ++slot) {
        *readings[slot] = 1500.0 + g_position * (slot + 1);
        *statuses[slot] = 16;
        *codes[slot] = 0;
    }
    *Verbunden = 1;
    *USB_Version = 209;
    *PID = 62170;
    *Reserve = 0;
}

// Counts the paint events delivered to any widget.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(receiver, event);
    }
};

// Ticks the shown window with the settings of a fresh start; `repaint`
// also delivers the paint events the tick caused.
void RunTicks(benchmark::State& bench, double step, bool repaint)
{
    measure::State s;
    for (int ch = 0; ch < kChannels; ++ch) {
        s.Nachkommastellen[ch] = 3;
        s.Periodenlaenge_double[ch] = ch == 0 ? 0.001 : 1.0;
    }
    s.DLL = true;
    s.entry.sensorwert = &Sensorwert;

    ui::TForm1 form(s);
    form.showMaximized();
    g_step = step;
    // The first tick of a connection builds the header; settle it and its
    // paint before measuring.
    measure::Timer1Timer(s, form);
    QCoreApplication::processEvents();

    PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    g_reads = 0;
    for (auto _ : bench) {
        measure::Timer1Timer(s, form);
        if (repaint)
            QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);

    const auto perTick = [&](long count) {
        return benchmark::Counter(static_cast<double>(count) /
                                  static_cast<double>(bench.iterations()));
    };
    // 1 unless the window's own 10 ms timer slipped in an extra tick.
    bench.counters["reads/tick"] = perTick(g_reads);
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
