// Timer1's timer on its own: every switch-on starts a fresh interval, no tick
// comes while it is off or after it has stopped for good, and ticks keep
// coming while it is left on.
//
// ctest runs these tests twice: as test_timer on the timerfd, and as
// test_timer_fallback with tests/libs/failing_timerfd.cpp preloaded, so that
// every timerfd_settime fails and Qt's own timer has to serve, announced by
// one line on standard error.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stderr_capture.h"
#include "ui/qt/application.h"
#include "ui/qt/timer.h"

namespace {

constexpr int kIntervalMs = 10;
constexpr qint64 kIntervalNs = kIntervalMs * 1000000LL;

// Whether this run has the failing timerfd_settime preloaded.
bool TimerfdFails() { return qEnvironmentVariableIsSet("VELMORIX_TEST_TIMERFD_FAILS"); }

// Keeps the event loop away for `ms`, as a long handler would: an expiry
// falls due meanwhile but is not taken.
void Busy(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.start();
        timer.OnTimer = [this] {
            ticks.push_back(clock.nsecsElapsed());
            if (onTick)
                onTick();
            if (loop_ && ticks.size() >= wanted_)
                loop_->quit();
        };
    }

    // Runs the event loop as the program does, waiting in it (not in
    // sleeps between polls, which would hide how late a tick comes), until
    // `count` ticks have come; false when 5 s pass first.
    bool runUntilTicks(std::size_t count)
    {
        if (ticks.size() >= count)
            return true;
        QEventLoop loop;
        loop_ = &loop;
        wanted_ = count;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        loop_ = nullptr;
        return ticks.size() >= count;
    }

    // Switches the timer on and notes when, before it can start counting.
    void switchOn()
    {
        switchedOn.push_back(clock.nsecsElapsed());
        timer.setEnabled(true);
    }

    // A tick of Timer1Timer's shape: off first, on again last.
    void tickLikeTimer1Timer()
    {
        onTick = [this] {
            timer.setEnabled(false);
            switchOn();
        };
    }

    // Each tick came at least one interval after the switch-on before it.
    void expectFreshIntervals()
    {
        ASSERT_GE(switchedOn.size(), ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_GE(ticks[i] - switchedOn[i], kIntervalNs) << "tick " << i;
    }

    QObject owner;
    ui::TTimer timer{&owner, kIntervalMs, ui::Dispatch{ui::ShowException}};
    QElapsedTimer clock;
    std::function<void()> onTick;
    std::vector<qint64> switchedOn;
    std::vector<qint64> ticks;

private:
    QEventLoop* loop_ = nullptr;
    std::size_t wanted_ = 0;
};

// Over a couple of seconds: the timer asks for its expiry a little early to
// make up for the kernel's wake-up lateness, and a wake-up that comes before
// the interval's end anyway must wait for it.
TEST_F(TimerTest, EverySwitchOnStartsAFreshInterval)
{
    tickLikeTimer1Timer();
    switchOn();
    ASSERT_TRUE(runUntilTicks(200));
    timer.setEnabled(false);
    expectFreshIntervals();
}

TEST_F(TimerTest, SwitchingOnAgainDropsTheExpiryThatWasDue)
{
    timer.setEnabled(true);
    Busy(2 * kIntervalMs);  // an expiry is due, not yet taken
    timer.setEnabled(false);
    switchOn();
    ASSERT_TRUE(runUntilTicks(1));
    timer.setEnabled(false);
    expectFreshIntervals();
}

TEST_F(TimerTest, NoTickWhileOff)
{
    timer.setEnabled(true);
    Busy(2 * kIntervalMs);  // an expiry is due, not yet taken
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isEnabled());
    QTest::qWait(5 * kIntervalMs);
    EXPECT_TRUE(ticks.empty());

    timer.setEnabled(true);
    EXPECT_TRUE(runUntilTicks(1));
}

// A tick that shows a box runs the event loop inside its handler, with the
// timer off and its expiry not yet taken: the loop must sleep there, not
// wake again and again for that expiry; and no tick nests in it, even
// from a handler that leaves the timer on.
TEST_F(TimerTest, TheEventLoopInsideAHandlerSleepsAndNoTickNests)
{
    for (const bool switchOff : {true, false}) {
        SCOPED_TRACE(switchOff ? "handler switches the timer off" : "handler leaves the timer on");
        ticks.clear();
        int depth = 0;
        int deepest = 0;
        int wakes = 0;
        onTick = [&] {
            if (switchOff)
                timer.setEnabled(false);
            deepest = std::max(deepest, ++depth);
            const auto connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                                     &QAbstractEventDispatcher::awake, [&] { ++wakes; });
            QEventLoop box;
            QTimer::singleShot(5 * kIntervalMs, &box, &QEventLoop::quit);
            box.exec();
            QObject::disconnect(connection);
            --depth;
            if (switchOff)
                timer.setEnabled(true);
        };
        timer.setEnabled(true);
        ASSERT_TRUE(runUntilTicks(3));
        timer.setEnabled(false);
        EXPECT_EQ(deepest, 1);
        EXPECT_LT(wakes, 3 * 20);  // a few per box; a spinning loop wakes thousands of times
    }
}

TEST_F(TimerTest, KeepsTickingWhileLeftOn)
{
    timer.setEnabled(true);
    EXPECT_TRUE(runUntilTicks(5));
    EXPECT_TRUE(timer.isEnabled());
}

TEST_F(TimerTest, NoTickAfterStoppingForGoodWhateverAHandlerAsks)
{
    timer.setEnabled(true);
    Busy(2 * kIntervalMs);
    timer.stopForGood();
    timer.setEnabled(true);
    EXPECT_FALSE(timer.isEnabled());
    QTest::qWait(5 * kIntervalMs);
    EXPECT_TRUE(ticks.empty());
}

// Without its timerfd the timer says so once and goes on with Qt's own;
// with it, it says nothing.
TEST_F(TimerTest, SaysOnceWhenQtsTimerServesInstead)
{
    tickLikeTimer1Timer();
    velmorix_test::StderrCapture errors;
    switchOn();
    ASSERT_TRUE(runUntilTicks(5));
    timer.setEnabled(false);
    const std::string said = errors.Text();
    if (TimerfdFails())
        EXPECT_EQ(said, "velmorix-demo: timerfd_settime: Cannot allocate memory; "
                        "the timer goes on with Qt's own\n");
    else
        EXPECT_EQ(said, "");
    expectFreshIntervals();
}

}  // namespace
