// What one 10 ms tick costs without widgets: the read, the identification and
// the evaluation of eight channels whose readings change on every tick,
// through a Controls that, like the window, skips values a control already
// has. And the value text on its own, the one costly step of a channel.

#include <array>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/moving_device.h"
#include "common/numbers.h"
#include "measure/defaults.h"
#include "measure/measure.h"

namespace {

using measure::Colour;
using measure::kChannels;

// Keeps each control's value and counts the writes that would repaint.
class SkippingControls : public measure::Controls {
public:
    long changes = 0;

    void setTimerEnabled(bool enabled) override { set(timer_, enabled); }
    void setHeaderCaption(const std::string& caption) override { set(header_, caption); }
    void setValueCaption(int ch, const std::string& caption) override { set(caption_[ch], caption); }
    void setValueFontSize(int ch, int points) override { set(size_[ch], points); }
    void setStatusColour(int ch, Colour colour) override { set(colour_[ch], colour); }
    void setRefCaption(int ch, const std::string& caption) override { set(refCaption_[ch], caption); }
    void setRefEnabled(int ch, bool enabled) override { set(refEnabled_[ch], enabled); }
    void setPeriodPanelVisible(bool visible) override { set(panel_, visible); }
    std::string periodText(int ch) const override { return periodText_[ch]; }
    void setPeriodText(int ch, const std::string& text) override { set(periodText_[ch], text); }

private:
    template <typename T>
    void set(T& current, const T& value)
    {
        if (current == value)
            return;
        current = value;
        ++changes;
    }

    bool timer_ = false, panel_ = true;
    std::string header_;
    std::array<std::string, kChannels> caption_{}, refCaption_{}, periodText_{};
    std::array<int, kChannels> size_{};
    std::array<Colour, kChannels> colour_{};
    std::array<bool, kChannels> refEnabled_{};
};

void BM_Tick(benchmark::State& bench)
{
    measure::State s;
    measure::SetChannelDefaults(s);
    s.nullpunkt.fill(-0.5);
    s.DLL = true;
    s.entry.sensorwert = &device::SensorwertFrom<&MovingDevice::Sensorwert>;
    SkippingControls controls;

    for (auto _ : bench)
        measure::Timer1Timer(s, controls);

    bench.counters["writes/tick"] =
        benchmark::Counter(static_cast<double>(controls.changes) / static_cast<double>(bench.iterations()));
}
BENCHMARK(BM_Tick);

void BM_FloatToStrF(benchmark::State& bench)
{
    const common::TFormatSettings settings;  // the decimal point, as the ticks' state has it
    double value = 123456.789;
    for (auto _ : bench) {
        std::string text = common::FloatToStrF(value, 18, 3, settings);
        benchmark::DoNotOptimize(text);
        value += 0.001;
    }
}
BENCHMARK(BM_FloatToStrF);

}  // namespace

BENCHMARK_MAIN();
