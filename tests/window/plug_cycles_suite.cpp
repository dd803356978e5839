// Plugging and unplugging the device thousands of times. The ticks are run
// directly (the same function the timer calls, with the real window as its
// controls), so thousands of connections take seconds, not minutes. How many
// the build says (PLUG_CYCLES): ten thousand on Linux, a thousand under
// wine, where every control written is a round trip to wineserver and a
// connection takes some 25 ms.
//
// Every connection must build its header once, enable the reference buttons
// while it lasts and disable them after it, keep the operator's zero offsets,
// and leave no memory behind.

#include <cstdio>
#include <string>

#include "measure/measure.h"
#include "tests/support/resident_memory.h"
#include "tests/window/live_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORIX_ASAN 1
#endif
#endif

namespace {

constexpr int kWarmUp = 300;
constexpr int kCycles = PLUG_CYCLES;
// What a connection may leave behind, on average: 2 MiB over ten thousand.
constexpr long kBytesPerConnection = 210;

using velmorix_test::ResidentBytes;

class PlugCycles : public windowtest::LiveWindow {
protected:
    // One tick as the timer runs it; the form's own timer stays off.
    void tick(const Reading& r)
    {
        library.setValues(r.v);
        measure::Timer1Timer(state, window->controls());
        check(window->timerEnabled(), "the tick did not finish");
        window->controls().setTimerEnabled(false);
    }

    void check(bool ok, const std::string& what)
    {
        if (!ok && failures_++ == 0)
            firstFailure_ = "cycle " + std::to_string(cycle_) + ": " + what;
    }

    void checkButtons(bool enabled)
    {
        for (int ch = 0; ch < 8; ++ch)
            check(window->enabled("ref_punkt_anfahren" + std::to_string(ch + 1)) == enabled,
                  "reference button " + std::to_string(ch + 1) + (enabled ? " disabled" : " enabled"));
    }

    // One connection: plugged in (state 1) with a version of its own, a
    // second read with another version, then unplugged.
    void connection(int i)
    {
        cycle_ = i;
        const int version = 100 + i % 900;
        const int drift = i % 7;  // channel 3 moves by this many periods
        const bool m1 = i % 2 == 0;
        const double pid = m1 ? 63623 : 62170;
        // Written here independently of the program's own text functions.
        char text[80];
        std::snprintf(text, sizeof text, "Velmorix %s: USB Version %d.%02d PID %s", m1 ? "M1" : "M3", version / 100,
                      version % 100, m1 ? "F887" : "F2DA");
        const std::string header = text;
        const std::string value = std::to_string(drift) + ".000";

        tick(Reading{}.connected(1, pid, version).value(2, 5 + drift));
        check(window->text("USB_DEVICE") == header, "header " + window->text("USB_DEVICE"));
        checkButtons(true);
        check(shown(2) == value, "channel 3 shows " + shown(2));

        tick(Reading{}.connected(1, pid, version + 1).value(2, 5 + drift));
        check(window->text("USB_DEVICE") == header, "header rebuilt within one connection");
        checkButtons(true);

        tick(Reading{}.connected(0, 0, 0).value(2, 5 + drift));
        check(window->text("USB_DEVICE") == "USB Gerät?", "header not reset");
        checkButtons(false);
        check(shown(2) == "Anzeige3", "channel 3 not reset");

        window->pump(0);
    }

    int failures_ = 0;
    std::string firstFailure_;
    int cycle_ = -1;
};

TEST_F(PlugCycles, ThousandsOfConnections)
{
    start(Reading{}.connected(0, 0, 0));
    settle();
    window->controls().setTimerEnabled(false);
    window->pump(0);
    const int readsBefore = library.count("sensorwert");

    // The operator zeroes channel 3 at 5 periods once; the offset must
    // outlive every unplugging.
    tick(Reading{}.connected(1, 62170, 209).value(2, 5));
    window->click("Nullen_3");
    ASSERT_EQ(state.nullpunkt[2], -5.0);
    tick(Reading{}.connected(0, 0, 0));

    for (int i = 0; i < kWarmUp; ++i)
        connection(i);
    const long before = ResidentBytes();
    for (int i = kWarmUp; i < kWarmUp + kCycles; ++i)
        connection(i);
    const long after = ResidentBytes();

    EXPECT_EQ(failures_, 0) << firstFailure_;
    EXPECT_EQ(state.nullpunkt[2], -5.0);
    // One read per tick run here, and none from the stopped timer.
    EXPECT_EQ(library.count("sensorwert"), readsBefore + 2 + 3 * (kWarmUp + kCycles));

    RecordProperty("resident_kib_before", static_cast<int>(before / 1024));
    RecordProperty("resident_kib_after", static_cast<int>(after / 1024));
    std::printf("resident memory: %ld KiB after warm-up, %ld KiB after %d connections\n", before / 1024, after / 1024,
                kCycles);
#if defined(VELMORIX_ASAN)
    std::printf("memory bound not checked: AddressSanitizer keeps freed memory in quarantine\n");
#elif defined(VELMORIX_RESIDENT_OF_EMULATOR)
    std::printf("memory bound not checked: the resident pages include the emulator's translated code\n");
#else
    // Bounds what a connection leaves behind, about 200 bytes each (2 MiB
    // over 10 000 connections), so a widget, font, text layout or pixmap
    // kept per connection shows. It counts resident pages, not time: a
    // loaded machine runs the loop slower, not bigger, and memory pressure
    // can only page memory out, which lowers the figure.
    EXPECT_LE(after - before, kBytesPerConnection * kCycles);
#endif
}

}  // namespace
