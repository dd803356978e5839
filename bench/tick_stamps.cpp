// tick_stamps [SECONDS]: where the time between two ticks goes.
//
// Runs the readout as the program does (the real window, its Timer1, the
// device library found beside the program, the event loop on the display
// that DISPLAY names) for SECONDS (default 10), stamps every tick on the
// monotonic clock, and prints how the period from one tick to the next
// divides up:
//
//   re-arm -> deadline   the 10 ms interval the tick started when it switched
//                        the timer on again
//   deadline -> wake     until the event loop's poll() returns; below 0 when
//                        the timer asked for its expiry early enough
//   wake -> start        until the timer's handler is running, with any wait
//                        for the deadline
//   start -> read        the tick up to the device read (timer off, slot 4)
//   read                 the library's sensorwert call
//   read -> re-arm       identification, header, evaluation, display writes
//     of which writes    the time inside the window's operations
//   re-arm -> end        the rest of the handler
//   end -> asleep        until the event loop waits again (the repaint, if
//                        it follows at once)
//
// A tool for measured runs (scripts/measure-run --stamps), not a part of the
// program: the stamps are taken around the program's own code, which is not
// changed for them.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include "app/activation.h"
#include "app/qt/open_application.h"
#include "app/qt/window_events.h"
#include "measure/measure.h"
#include "measure/state.h"
#include "ui/description/description.h"
#include "ui/qt/form1.h"

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// The stamps of one tick, in microseconds on the monotonic clock.
struct Tick {
    double wake = 0;       // the event loop's last return from waiting before the handler
    double start = 0;      // the handler begins
    double readStart = 0;  // sensorwert is called
    double readEnd = 0;    // sensorwert has returned
    double rearm = 0;      // the tick has switched the timer on again
    double end = 0;        // the handler has returned
    double asleep = 0;     // the event loop next waits, after the tick
    double writes = 0;     // time spent in the window's operations, read -> re-arm
    int paints = 0;        // paint events between this tick and the next
};

std::vector<Tick> ticks;
double lastWake = 0;
pid_t mainThread = 0;

}  // namespace

// The event loop's wait, seen from inside: this program's own poll() stands
// in for the C library's (the tool is linked to export it) and stamps the
// main thread's waits.
extern "C" int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    using PollFunction = int (*)(pollfd*, nfds_t, int);
    static const auto libraryPoll = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    const bool mainWait = timeoutMs != 0 && gettid() == mainThread;
    if (mainWait && !ticks.empty() && ticks.back().end != 0 && ticks.back().asleep == 0)
        ticks.back().asleep = Now();
    const int result = libraryPoll(fds, count, timeoutMs);
    if (mainWait)
        lastWake = Now();
    return result;
}

namespace {

// sensorwert with a stamp on either side; the library's own entry point does
// the reading.
template <class F>
struct StampedRead;

template <class... Args>
struct StampedRead<void(QV_CALL*)(Args...)> {
    static inline void(QV_CALL* library)(Args...) = nullptr;

    static void QV_CALL Read(Args... args)
    {
        if (!ticks.empty())
            ticks.back().readStart = Now();
        library(args...);
        if (!ticks.empty())
            ticks.back().readEnd = Now();
    }
};
using Read = StampedRead<qv_sensorwert_fn>;

// The window's controls as the tick sees them, with a stamp when the tick
// switches the timer on again, and the time the other operations take.
class StampedControls : public measure::Controls {
public:
    explicit StampedControls(ui::TForm1& form) : form_(form) {}

    void setTimerEnabled(bool enabled) override
    {
        form_.setTimerEnabled(enabled);
        if (enabled && !ticks.empty())
            ticks.back().rearm = Now();
    }
    void setHeaderCaption(const std::string& caption) override
    {
        timed([&] { form_.setHeaderCaption(caption); });
    }
    void setValueCaption(int ch, const std::string& caption) override
    {
        timed([&] { form_.setValueCaption(ch, caption); });
    }
    void setValueFontSize(int ch, int points) override
    {
        timed([&] { form_.setValueFontSize(ch, points); });
    }
    void setStatusColour(int ch, measure::Colour colour) override
    {
        timed([&] { form_.setStatusColour(ch, colour); });
    }
    void setRefCaption(int ch, const std::string& caption) override
    {
        timed([&] { form_.setRefCaption(ch, caption); });
    }
    void setRefEnabled(int ch, bool enabled) override
    {
        timed([&] { form_.setRefEnabled(ch, enabled); });
    }
    void setPeriodPanelVisible(bool visible) override
    {
        timed([&] { form_.setPeriodPanelVisible(visible); });
    }
    std::string periodText(int ch) const override { return form_.periodText(ch); }
    void setPeriodText(int ch, const std::string& text) override
    {
        timed([&] { form_.setPeriodText(ch, text); });
    }

private:
    template <typename Operation>
    static void timed(Operation operation)
    {
        const double start = Now();
        operation();
        if (!ticks.empty())
            ticks.back().writes += Now() - start;
    }

    ui::TForm1& form_;
};

// Counts the paint events after each tick.
class PaintsPerTick : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !ticks.empty())
            ++ticks.back().paints;
        return QObject::eventFilter(receiver, event);
    }
};

struct Summary {
    double median, mean, p90, p99, max;
};

Summary Summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))]; };
    return {at(0.5), sum / static_cast<double>(v.size()), at(0.9), at(0.99), v.back()};
}

void PrintRow(const char* name, const std::vector<double>& v)
{
    const Summary s = Summarise(v);
    std::printf("%-22s %9.1f %9.1f %9.1f %9.1f %9.1f\n", name, s.median, s.mean, s.p90, s.p99, s.max);
}

// One row per part of the period, over the ticks whose predecessor re-armed
// the timer (all but the first).
void Report(double intervalUs)
{
    std::vector<double> arm, late, wake, before, read, after, writes, rest, post, period, paints;
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
        const Tick& p = ticks[i - 1];
        const Tick& t = ticks[i];
        if (p.rearm == 0 || t.readStart == 0 || t.rearm == 0)
            continue;
        const double deadline = p.rearm + intervalUs;
        arm.push_back(deadline - p.rearm);
        late.push_back(t.wake - deadline);
        wake.push_back(t.start - t.wake);
        before.push_back(t.readStart - t.start);
        read.push_back(t.readEnd - t.readStart);
        after.push_back(t.rearm - t.readEnd);
        writes.push_back(t.writes);
        rest.push_back(t.end - t.rearm);
        post.push_back(t.asleep - t.end);
        period.push_back(t.start - p.start);
        paints.push_back(t.paints);
    }
    if (period.empty()) {
        std::fprintf(stderr, "tick_stamps: no complete ticks\n");
        std::exit(1);
    }
    const double span = ticks[ticks.size() - 2].start - ticks[1].start;
    std::printf("%zu ticks, %.2f ticks/s\n", period.size(), 1e6 * static_cast<double>(ticks.size() - 3) / span);
    std::printf("%-22s %9s %9s %9s %9s %9s\n", "microseconds", "median", "mean", "p90", "p99", "max");
    PrintRow("re-arm -> deadline", arm);
    PrintRow("deadline -> wake", late);
    PrintRow("wake -> start", wake);
    PrintRow("start -> read", before);
    PrintRow("read", read);
    PrintRow("read -> re-arm", after);
    PrintRow("  of which writes", writes);
    PrintRow("period", period);
    std::printf("not in the period:\n");
    PrintRow("re-arm -> end", rest);
    PrintRow("end -> asleep", post);
    PrintRow("paints after a tick", paints);
}

}  // namespace

int main(int, char** argv)
{
    const double seconds = argv[1] ? std::atof(argv[1]) : 10.0;
    int argc = 1;
    char* args[] = {argv[0], nullptr};

    measure::State state;
    const auto application = app::StartUp(argc, args, state);

    ui::TForm1 form(state);
    app::BindWindowEvents(form, state);
    StampedControls controls(form);

    // Activation as the program does it; then the library's read gets its
    // stamps, and the ticks run through the stamped controls.
    const auto activate = form.OnActivate;
    form.OnActivate = [&] {
        activate();
        if (state.entry.sensorwert) {
            Read::library = state.entry.sensorwert;
            state.entry.sensorwert = &Read::Read;
        }
    };
    form.Timer1->OnTimer = [&] {
        ticks.push_back({});
        ticks.back().wake = lastWake;
        ticks.back().start = Now();
        measure::Timer1Timer(state, controls);
        ticks.back().end = Now();
    };
    ticks.reserve(static_cast<std::size_t>(seconds * 110) + 100);

    mainThread = gettid();
    PaintsPerTick paints;
    application->installEventFilter(&paints);

    form.showMaximized();
    form.activateWindow();
    // The first second settles the window; the ticks of the next SECONDS count.
    QTimer::singleShot(1000, [] { ticks.clear(); });
    QTimer::singleShot(static_cast<int>(1000 + seconds * 1000), &form, [&] { form.close(); });
    const int status = application->exec();
    if (!state.DLL) {
        std::fprintf(stderr, "tick_stamps: the device library was not bound\n");
        return 1;
    }
    Report(1000.0 * ui::Form1Window().timerIntervalMs);
    return status;
}
