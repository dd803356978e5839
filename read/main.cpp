// velmorix-read: the readout's readings as text, CSV or JSON lines, for
// scripts, logging and machines without a display.
//
// It binds quellvanz.dll exactly as the window does (app::FormActivate) and
// runs the window's tick and evaluation (measure::Timer1Timer) against a
// Controls of its own, so every text is the window's. Unlike the window's
// timer, which starts its interval anew after each tick, the reader ticks on
// fixed deadlines: a late tick does not push the next one back.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/activation.h"
#include "common/failure.h"
#include "common/fp.h"
#include "common/numbers.h"
#ifdef _WIN32
#include "common/wide_text.h"
#endif
#include "measure/measure.h"
#include "read/console_controls.h"
#include "read/deadlines.h"
#include "read/mqtt_options.h"
#include "read/mqtt_payloads.h"
#include "read/mqtt_publisher.h"
#include "read/options.h"
#include "read/output.h"
#include "read/platform.h"
#include "read/records.h"
#include "read/recording.h"

namespace {

constexpr const char* kName = "velmorix-read";

void Say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
    std::fflush(stderr);
}

std::string CurrentFailure() { return common::FailureMessage(std::current_exception()); }

// The settings the operator would type into the window, applied after the
// defaults of activation.
void ApplySettings(const reader::Options& o, measure::State& s, reader::ConsoleControls& c)
{
    if (o.decimals)
        s.Nachkommastellen.fill(*o.decimals);
    for (const reader::PeriodSetting& p : o.periods) {
        c.setPeriodText(p.ch, p.text);
        measure::PeriodenlaengeExit(s, c, p.ch);
    }
}

// When the ticks were made: how many, over how long, the largest gap.
struct TickStats {
    std::int64_t made = 0;
    std::int64_t first = 0, last = 0, largestGap = 0;

    void add(std::int64_t now)
    {
        if (made > 0)
            largestGap = std::max(largestGap, now - last);
        else
            first = now;
        last = now;
        ++made;
    }

    std::string text() const
    {
        const double seconds = static_cast<double>(last - first) / 1e9;
        const double rate = made > 1 && seconds > 0 ? static_cast<double>(made - 1) / seconds : 0.0;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%lld ticks in %.3f s, %.3f ticks/s, largest gap %.3f ms",
                      static_cast<long long>(made), seconds, rate, static_cast<double>(largestGap) / 1e6);
        return buffer;
    }
};

class Reader {
public:
    Reader(const reader::Options& o, const common::TFormatSettings& settings) : o_(o)
    {
        state_.FormatSettings = settings;
    }

    int run()
    {
        const reader::Format format = o_.format.value_or(
            o_.output.empty() && reader::IsTerminal(stdout) ? reader::Format::Text : reader::Format::Csv);
        std::string why;
        if (const int status = out_.open(o_.output, o_.force,
                                         format == reader::Format::Csv ? reader::CsvHeader(o_.channels) : "", why)) {
            Say(why);
            return status;
        }
        format_ = format;
        // A session file that cannot be made ends the run before the device is opened.
        if (!o_.record.empty()) {
            if (!recording_.Prepare(o_.record, o_.force, why)) {
                Say(why);
                return 1;
            }
            recording_.Watch(state_);
        }
        if (const int mqttStatus = startPublishing()) {
            out_.close(why);
            return mqttStatus;
        }
        reader::CatchStopRequests(sleeper_);
        terminal_ = format == reader::Format::Text && out_.isTerminal() && reader::TerminalTakesEscapes();

        int status = bind();
        if (status == 0 && state_.DLL)
            status = poll();
        status = close(status);
        if (!o_.record.empty() && !recording_.Finish())
            status = 1;  // the writer has said why
        reader::StoppedCleanly();
        if (o_.stats)
            Say(stats_.text());
        return status;
    }

private:
    // The broker's side, before the device is opened: a file that cannot be
    // read or a spool that cannot be made ends the reader here.
    int startPublishing()
    {
        if (o_.mqtt.empty())
            return 0;
        std::string why;
        int status = reader::mqtt::MakeStation(o_, station_, why);
        if (status == 0)
            publisher_ = reader::mqtt::Publisher::Start(station_, Say, status, why);
        if (status != 0)
            Say(why);
        return status;
    }

    // A tick's line into the batch of its 100 ms; the batch before it, now
    // whole, goes to the spool. The meta follows the model, the header and
    // the spool's drops.
    int publish(const reader::Record& record, std::int64_t tickOffsetNs, const std::string& jsonLine)
    {
        const std::int64_t batch = reader::mqtt::BatchOf(tickOffsetNs);
        if (batch != batchNumber_)
            if (const int status = flushBatch())
                return status;
        batchNumber_ = batch;
        batch_ += reader::mqtt::TickLine(station_, jsonLine);
        const std::uint64_t dropped = publisher_->dropped();
        if (!metaBasis_ || !metaBasis_->madeFrom(record, dropped)) {
            metaBasis_ = MetaBasis{record.model, record.version, record.header, dropped};
            publisher_->setMeta(reader::mqtt::MetaJson(station_, VELMORIX_VERSION, record, state_, o_.channels,
                                                       o_.intervalMs, dropped));
        }
        if (const auto refused = publisher_->refused()) {
            Say(*refused);
            return 1;
        }
        return 0;
    }

    int flushBatch()
    {
        if (!publisher_ || batch_.empty())
            return 0;
        std::string why;
        const bool spooled = publisher_->submit(batch_, why);
        batch_.clear();
        if (!spooled) {
            Say(why);
            return 1;
        }
        return 0;
    }

    // The missing-file message of the window stands for any failed load; the
    // binding has already named the cause on standard error.
    // A recording begins once the library is bound (its header names it),
    // with the calls so far; a refused library is a note in it.
    int bind()
    {
        int status = 0;
        try {
            app::FormActivate(
                state_, controls_, [](const std::string&) {}, [this](const std::string& why) { recording_.Note(why); });
            if (state_.DLL)
                ApplySettings(o_, state_, controls_);
            else
                status = 1;
        } catch (...) {
            Say("install failed: " + CurrentFailure());
            status = 1;
        }
        std::string why;
        if (!o_.record.empty() && !recording_.Start(state_, std::string(kName) + " " + VELMORIX_VERSION,
                                                    static_cast<std::int64_t>(o_.intervalMs) * 1'000'000, why)) {
            Say(why);
            status = 1;
        }
        return status;
    }

    int poll()
    {
        const std::int64_t interval = static_cast<std::int64_t>(o_.intervalMs) * 1'000'000;
        const clocks::Clock clock{clocks::NowNs, [this](std::int64_t at) { sleeper_.sleepUntil(at); }};
        reader::Deadlines deadlines(clock, interval);
        const std::int64_t start = deadlines.start();
        const std::int64_t startUtc = reader::UnixMilliseconds();
        bool referenceAsked = false;
        for (; !reader::StopRequested(); deadlines.next()) {
            if (o_.durationSeconds && static_cast<double>(deadlines.offset()) >= *o_.durationSeconds * 1e9)
                break;
            deadlines.sleep();
            if (reader::StopRequested())
                break;
            const std::int64_t now = clock.now();
            const std::int64_t tickOffset = deadlines.offset();
            measure::TickValues tick;
            try {
                tick = measure::Timer1Timer(state_, controls_);
                if (o_.reference && !referenceAsked && measure::IsConnected(tick.USB_Device_verbunden)) {
                    measure::ref_punkt_anfahrenClick(state_, controls_, *o_.reference);
                    referenceAsked = true;
                }
            } catch (...) {
                Say("tick " + std::to_string(stats_.made + 1) + " failed: " + CurrentFailure());
                return 1;
            }
            stats_.add(now);
            const double ms = static_cast<double>(now - start) / 1e6;
            const reader::Record record = reader::MakeRecord(
                stats_.made, ms, reader::UtcText(startUtc + (now - start) / 1'000'000), tick, state_, o_.channels);
            std::string why;
            const std::string jsonLine = publisher_ || format_ == reader::Format::Jsonl ? reader::JsonLine(record) : "";
            if (publisher_)
                if (const int status = publish(record, tickOffset, jsonLine))
                    return status;
            if (!out_.write(format_ == reader::Format::Jsonl ? jsonLine : text(record), why)) {
                if (out_.readerGone())
                    return 0;  // the other end of the pipe has all it wanted
                Say(why);
                return 1;
            }
            if (o_.count && stats_.made >= *o_.count)
                break;
        }
        return 0;
    }

    std::string text(const reader::Record& r)
    {
        switch (format_) {
        case reader::Format::Csv:
            return reader::CsvRow(r);
        case reader::Format::Jsonl:
            return reader::JsonLine(r);
        case reader::Format::Text:
            break;
        }
        std::string block = reader::TextBlock(r, terminal_, lastBlockLines_);
        lastBlockLines_ = reader::TextBlockLines(r);
        return block;
    }

    // The device is closed once, whatever ended the polling.
    int close(int status)
    {
        if (const int spooled = flushBatch())
            status = spooled;
        try {
            app::FormClose(state_);
        } catch (...) {
            Say("USBClose failed: " + CurrentFailure());
            status = 1;
        }
        std::string why;
        if (!out_.close(why)) {
            Say(why);
            status = 1;
        }
        if (publisher_)
            publisher_->finish();  // what the broker has not taken by then waits in the spool
        return status;
    }

    const reader::Options& o_;
    clocks::Sleeper sleeper_;  // woken by a stop request
    reader::Output out_;
    reader::Format format_ = reader::Format::Csv;
    bool terminal_ = false;
    int lastBlockLines_ = 0;
    measure::State state_;
    reader::ConsoleControls controls_;
    TickStats stats_;
    reader::Recording recording_;  // --record
    reader::mqtt::Station station_;
    std::unique_ptr<reader::mqtt::Publisher> publisher_;
    std::string batch_;  // the ticks of the batch being made
    std::int64_t batchNumber_ = -1;
    // What the meta published last was made from; a tick that changes any of
    // it publishes the meta anew.
    struct MetaBasis {
        std::string model, version, header;
        std::uint64_t dropped = 0;
        bool madeFrom(const reader::Record& r, std::uint64_t nowDropped) const
        {
            return r.model == model && r.version == version && r.header == header && nowDropped == dropped;
        }
    };
    std::optional<MetaBasis> metaBasis_;
};

}  // namespace

// The command line in UTF-8: on Windows from its UTF-16 form, which holds
// every file name (the ANSI code page of main's arguments may not).
#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(common::Utf8(argv[i]));
#else
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#endif
    common::fp::UseProgramControlWords();
    const common::TFormatSettings settings = common::GetFormatSettings();

    reader::Options options;
    std::string why;
    if (!reader::ParseOptions(arguments, settings, options, why)) {
        Say(why + " (see --help)");
        return 2;
    }
    if (!options.mqtt.empty() && !reader::mqtt::Built()) {
        Say("--mqtt: this build of velmorix-read has no MQTT (it was made without libmosquitto)");
        return 2;
    }
    if (options.help) {
        std::fputs(reader::kHelpText, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kName, VELMORIX_VERSION);
        return 0;
    }
    return Reader(options, settings).run();
}
