// A device library that lets the window's events through inside its calls,
// as one that shows a box of its own or waits while it pumps messages does:
// the program still calls it one call at a time and never after USBClose,
// and runs what the operator did once the call has returned, in order, each
// thing once.

#include <stdexcept>
#include <string>

#include "device/quellvanz.h"
#include "tests/window/live_fixture.h"

namespace {

// The reads a test lets through before the one it acts in.
constexpr int kReadsBefore = 3;

class OneCallAtATime : public windowtest::LiveWindow {
protected:
    // Has the `nth` call of `entryPoint` run `action` before it returns.
    template <typename Action>
    void inside(const char* entryPoint, int nth, Action& action)
    {
        library.runInside(
            entryPoint, nth, [](void* a) { (*static_cast<Action*>(a))(); }, &action);
    }

    // The library's own loop, as long as three intervals of the timer: a
    // tick that the timer had due would come in it.
    void pumpAWhile() { window->pump(30); }

    // The first `kReadsBefore` reads have run, the display shows them.
    void startShowing(const Reading& first)
    {
        start(first);
        ASSERT_TRUE(window->waitFor([&] { return library.count("sensorwert") >= kReadsBefore; }));
        settle();
    }
};

TEST_F(OneCallAtATime, WhatTheOperatorDidInsideAReadRunsWhenTheReadHasReturned)
{
    startShowing(Reading{}.connected(1, 62170).value(0, 1500));
    ASSERT_EQ(shown(0), "1.500");

    // The next read delivers 1700 on channel 1 and lets the events through
    // with half of its values written: the operator zeroes channel 1,
    // starts the reference search on channel 3, enters a period length on
    // channel 2 and closes the window, and the library's loop goes on.
    library.setValues(Reading{}.connected(1, 62170).value(0, 1700).v);
    auto operatorActs = [&] {
        window->click("Nullen_1");
        window->click("ref_punkt_anfahren3");
        type(1, "0.5");
        window->press(windowtest::Key::Return);
        window->requestClose();
        pumpAWhile();
    };
    auto closing = [&] { pumpAWhile(); };
    inside("sensorwert", library.count("sensorwert") + 2, operatorActs);
    inside("USBClose", 1, closing);

    // The window closes.
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    // One call at a time, and nothing after USBClose.
    EXPECT_EQ(CollapsedCalls(library.calls()),
              "install sensorwert×" + std::to_string(reads) + " Ref_punkt_anfahren USBClose");
    // The zero against the completed reading, as the display showed it.
    EXPECT_EQ(shown(0), "1.700");
    EXPECT_DOUBLE_EQ(state.nullpunkt[0], -1.7);
    ASSERT_EQ(library.count("Ref_punkt_anfahren"), 1);
    EXPECT_EQ(library.refChannel(0), 3.0);
    EXPECT_EQ(window->text("ref_punkt_anfahren3"), "Ref Anfahren");
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    // Its timer is off for good.
    EXPECT_FALSE(window->timerEnabled());
    window->controls().setTimerEnabled(true);
    EXPECT_FALSE(window->timerEnabled());
}

TEST_F(OneCallAtATime, NoTickComesInsideAReferenceSearchThatPumps)
{
    startShowing(Reading{}.connected(1, 62170).value(3, 2000));
    auto searching = [&] {
        pumpAWhile();
        window->click("Nullen_4");
        pumpAWhile();
    };
    inside("Ref_punkt_anfahren", 1, searching);
    window->click("ref_punkt_anfahren4");
    ASSERT_TRUE(window->waitFor([&] { return library.count("Ref_punkt_anfahren") == 1; }));
    // The zero after the search acted on the working value the last tick
    // showed, so the display reads 0 from the next tick on.
    settle();
    EXPECT_EQ(shown(3), "0.000");
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
}

TEST_F(OneCallAtATime, ARefusedCloseLeavesTheReadoutPolling)
{
    const auto boxes = window->answerBoxes();
    startShowing(Reading{}.connected(1, 62170));
    window->setOnClose([] { throw std::runtime_error("Schließen abgelehnt"); });
    window->close();
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_TRUE(window->isOpen());
    settle();  // ticks go on
    EXPECT_EQ(library.count("USBClose"), 0);
    window->bindWindowEvents(state);  // the close at the end may run
}

// The library's USBClose behind one that fails on its first call, as a
// library whose device does not answer the close would: an entry point has
// no context of its own, so what it counts lies here.
struct FailingFirstClose {
    static inline int calls = 0;
    static inline qv_USBClose_fn library = nullptr;
    static void QV_CALL USBClose()
    {
        if (++calls == 1)
            throw std::runtime_error("Das Gerät antwortet nicht");
        library();
    }
};

// A USBClose that fails keeps the window and the library bound: the
// readout goes on polling, and the next close calls USBClose again.
TEST_F(OneCallAtATime, AFailingUSBCloseLeavesTheReadoutBoundAndTheNextCloseCallsItAgain)
{
    const auto boxes = window->answerBoxes();
    startShowing(Reading{}.connected(1, 62170).value(0, 1500));
    FailingFirstClose::calls = 0;
    FailingFirstClose::library = state.entry.USBClose;
    state.entry.USBClose = FailingFirstClose::USBClose;

    window->close();
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "Das Gerät antwortet nicht.");
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(state.DLL);
    EXPECT_TRUE(window->timerEnabled());
    deliver(Reading{}.connected(1, 62170).value(0, 1700));  // still reading
    EXPECT_EQ(shown(0), "1.700");

    window->close();
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(FailingFirstClose::calls, 2);
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
}

// A close request arriving inside USBClose's own loop, while the window
// closes: the window closes once, and the library sees one USBClose.
TEST_F(OneCallAtATime, ACloseInsideUSBCloseClosesOnce)
{
    startShowing(Reading{}.connected(1, 62170));
    auto closingAgain = [&] {
        window->requestClose();
        pumpAWhile();
    };
    inside("USBClose", 1, closingAgain);
    window->close();
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(library.count("USBClose"), 1);
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
    EXPECT_EQ(calls.find("(after USBClose)"), std::string::npos) << CollapsedCalls(calls);
}

}  // namespace
