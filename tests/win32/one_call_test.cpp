// A device library that lets the window's messages through inside its
// calls, as one that shows a box of its own or waits while it pumps messages
// does: the program still calls it one call at a time and never after
// USBClose, runs what the operator did once the call has returned, in
// order, each thing once, and ends.

#include <string>

#include "tests/win32/live_fixture.h"

namespace {

using win32test::CentreOnScreen;
using win32test::ClickAt;
using win32test::Pump;
using win32test::WaitFor;

// The reads a test lets through before the one it acts in.
constexpr int kReadsBefore = 3;

class Win32OneCallAtATime : public LiveWindow {
protected:
    // Has the `nth` call of `entryPoint` run `action` before it returns.
    template <typename Action>
    void inside(const char* entryPoint, int nth, Action& action)
    {
        library.runInside(entryPoint, nth, [](void* a) { (*static_cast<Action*>(a))(); }, &action);
    }

    // The library's own loop, as long as three intervals of the timer: a
    // tick that the timer had due would come in it.
    static void pumpAWhile() { Pump(30); }

    void startShowing(const Reading& first)
    {
        start(first);
        ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= kReadsBefore; }));
        settle();
    }

    // Handles messages as the program's loop does until the quit message
    // that ends it comes; returns whether it came.
    static bool RunUntilQuit(int timeoutMs = 5000)
    {
        bool quit = false;
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
        while (!quit && GetTickCount64() < end) {
            MSG msg;
            while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    quit = true;
                else
                    ui::TApplication::Handle(msg);
            }
            if (!quit)
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return quit;
    }
};

TEST_F(Win32OneCallAtATime, WhatTheOperatorDidInsideAReadRunsWhenTheReadHasReturned)
{
    startShowing(Reading{}.connected(1, 62170).value(0, 1500));
    ASSERT_EQ(shown(0), "1.500");

    // The next read delivers 1700 on channel 1 and lets the messages through
    // with half of its values written: the operator zeroes channel 1,
    // starts the reference search on channel 3, enters a period length on
    // channel 2 and closes the window, and the library's loop goes on.
    library.setValues(Reading{}.connected(1, 62170).value(0, 1700).v);
    auto operatorActs = [&] {
        ClickAt(CentreOnScreen(form.Nullen_[0]->handle()));
        ClickAt(CentreOnScreen(form.ref_punkt_anfahren[2]->handle()));
        type(1, L"0.5");
        win32test::PressKey(VK_RETURN);
        PostMessageW(form.handle(), WM_CLOSE, 0, 0);
        pumpAWhile();
    };
    auto closing = [] { pumpAWhile(); };
    inside("sensorwert", library.count("sensorwert") + 2, operatorActs);
    inside("USBClose", 1, closing);

    // The program ends.
    EXPECT_TRUE(RunUntilQuit());
    EXPECT_FALSE(IsWindow(form.handle()));
    const int reads = library.count("sensorwert");
    // One call at a time, and nothing after USBClose.
    EXPECT_EQ(CollapsedCalls(library.calls()),
              "install sensorwert×" + std::to_string(reads) + " Ref_punkt_anfahren USBClose");
    // The zero against the completed reading, as the display showed it.
    EXPECT_EQ(shown(0), "1.700");
    EXPECT_DOUBLE_EQ(state.nullpunkt[0], -1.7);
    ASSERT_EQ(library.count("Ref_punkt_anfahren"), 1);
    EXPECT_EQ(library.refChannel(0), 3.0);
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    EXPECT_FALSE(form.Timer1->isEnabled());
}

TEST_F(Win32OneCallAtATime, NoTickComesInsideAReferenceSearchThatPumps)
{
    startShowing(Reading{}.connected(1, 62170).value(3, 2000));
    auto searching = [&] {
        pumpAWhile();
        ClickAt(CentreOnScreen(form.Nullen_[3]->handle()));
        pumpAWhile();
    };
    inside("Ref_punkt_anfahren", 1, searching);
    ClickAt(CentreOnScreen(form.ref_punkt_anfahren[3]->handle()));
    ASSERT_TRUE(WaitFor([&] { return library.count("Ref_punkt_anfahren") == 1; }));
    // The zero after the search acted on the working value the last tick
    // showed, so the display reads 0 from the next tick on.
    settle();
    EXPECT_EQ(shown(3), "0.000");
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
}

TEST_F(Win32OneCallAtATime, ARefusedCloseLeavesTheReadoutPolling)
{
    win32test::BoxCloser boxes;
    startShowing(Reading{}.connected(1, 62170));
    form.OnClose = [] { throw std::runtime_error("Schließen abgelehnt"); };
    SendMessageW(form.handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(IsWindow(form.handle()));
    settle();  // ticks go on
    EXPECT_EQ(library.count("USBClose"), 0);
}

TEST_F(Win32OneCallAtATime, ACloseInsideUSBCloseClosesOnce)
{
    startShowing(Reading{}.connected(1, 62170));
    auto closingAgain = [&] {
        SendMessageW(form.handle(), WM_CLOSE, 0, 0);
        pumpAWhile();
    };
    inside("USBClose", 1, closingAgain);
    SendMessageW(form.handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(RunUntilQuit());
    EXPECT_FALSE(IsWindow(form.handle()));
    EXPECT_EQ(library.count("USBClose"), 1);
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
    EXPECT_EQ(calls.find("(after USBClose)"), std::string::npos) << CollapsedCalls(calls);
}

}  // namespace
