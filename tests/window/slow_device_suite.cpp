// A slow device: every read takes 50 ms, five times the poll interval. The
// ticks must still follow each other one at a time, the window must keep
// drawing and taking input between them, and closing must end the reads.

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

#include "tests/window/live_fixture.h"

namespace {

constexpr int kReadMs = 50;

class SlowDevice : public windowtest::LiveWindow {
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        library.setDelayMs(kReadMs);
        // Every tick the timer starts goes through here, so a tick that
        // starts while another is still running shows as a depth of two.
        window->aroundTick([this](const std::function<void()>& tick) {
            struct Inside {
                int& running;
                explicit Inside(int& r, int& deepest) : running(r) { deepest = std::max(deepest, ++running); }
                ~Inside() { --running; }
            } inside(ticksRunning_, deepestTicks_);
            if (!duringNextTick_) {
                tick();
                return;
            }
            const std::jthread other(std::exchange(duringNextTick_, {}));  // joined as the tick ends, also by an error
            tick();
        });
    }

    // The most ticks that ever ran at the same time: 1 unless one nested.
    int deepestTicks() const { return deepestTicks_; }

    // Runs `request` on a thread of its own while the next tick runs: it
    // starts as the tick starts, so it most likely comes during the tick's
    // read, and the tick does not hand back to the event loop before it is
    // done. Whatever it posts is therefore queued behind that tick.
    void duringNextTick(std::function<void()> request) { duringNextTick_ = std::move(request); }

private:
    int ticksRunning_ = 0;
    int deepestTicks_ = 0;
    std::function<void()> duringNextTick_;
};

TEST_F(SlowDevice, TicksOneAtATimeWhileTheWindowDrawsAndTakesClicks)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, 4));
    settle();
    ASSERT_EQ(shown(0), "1.500");

    // A changed reading is drawn.
    const auto redraws = window->countRedraws();
    deliver(Reading{}.connected(1, 62170).value(0, 1750).value(1, 4));
    EXPECT_EQ(shown(0), "1.750");
    EXPECT_TRUE(window->waitFor([&] { return redraws->count() > 0; }));

    // A click queued while reads keep coming is handled between two ticks,
    // and the next tick shows its effect.
    const int readsBefore = library.count("sensorwert");
    window->postClick("Nullen_1");
    ASSERT_TRUE(window->waitFor([&] { return state.nullpunkt[0] != 0.0; }));
    EXPECT_EQ(state.nullpunkt[0], -1.75);
    EXPECT_TRUE(window->waitFor([&] { return shown(0) == "0.000"; }));
    window->postClick("Nullen_2");
    EXPECT_TRUE(window->waitFor([&] { return shown(1) == "0.000"; }));

    EXPECT_GT(library.count("sensorwert"), readsBefore);
    EXPECT_EQ(deepestTicks(), 1);
    EXPECT_TRUE(window->timerEnabled());
}

// The one nested event loop inside a tick: hiding the period-length panel
// takes the focused edit's text, and its error box runs while the tick
// waits. No tick may start inside it: the device is not read while the box
// is open, however long the operator leaves it there.
TEST_F(SlowDevice, ErrorBoxInsideATickStartsNoSecondTick)
{
    int atOpen = -1, atClose = -1;
    const auto boxes = window->answerBoxes([&] {
        atOpen = library.count("sensorwert");
        EXPECT_TRUE(window->waitIntervals(5));  // the operator reads it first
        atClose = library.count("sensorwert");
    });
    start(Reading{}.connected(0, 0));
    settle();
    window->setFocus("Periodenlaenge4");
    window->selectAll("Periodenlaenge4");
    window->type("x");
    library.setValues(Reading{}.connected(1, 62166).value(0, 3).v);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "'x' ist kein gültiger Gleitkommawert.");
    ASSERT_TRUE(window->waitFor([&] { return atClose >= 0; }));
    EXPECT_GT(atOpen, 0);
    EXPECT_EQ(atClose, atOpen);
    // The tick goes on after the box, and so does polling.
    settle();
    EXPECT_EQ(shown(0), "3.000");
    EXPECT_EQ(deepestTicks(), 1);
    EXPECT_TRUE(window->timerEnabled());
    EXPECT_EQ(boxes->count(), 1u);
}

// The close request comes from another thread, as the window system's does,
// while a tick runs, most likely during its read; it is handled after that
// tick, which has already switched the timer on again.
TEST_F(SlowDevice, CloseDuringSlowReadsClosesOnceAndReadsNoMore)
{
    start(Reading{}.connected(1, 62170).value(0, 1500));
    settle();
    duringNextTick([this] { window->requestClose(); });
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_FALSE(window->timerEnabled());
    // A tick the close left running would have read by the third interval.
    ASSERT_TRUE(window->waitIntervals(3));
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_EQ(deepestTicks(), 1);
}

}  // namespace
