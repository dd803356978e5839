// A device library that lets the window's events through inside its calls,
// as one that shows a box of its own or waits while it pumps messages does:
// the program still calls it one call at a time and never after USBClose,
// and runs what the operator did once the call has returned, in order, each
// thing once.

#include "live_fixture.h"

#include <QCloseEvent>

#include <string>

namespace {

// The reads a test lets through before the one it acts in.
constexpr int kReadsBefore = 3;

class OneCallAtATime : public LiveWindow {
protected:
    // Has the `nth` call of `entryPoint` run `action` before it returns.
    template <typename Action>
    void inside(const char* entryPoint, int nth, Action& action)
    {
        library.runInside(entryPoint, nth, [](void* a) { (*static_cast<Action*>(a))(); }, &action);
    }

    // The library's own loop, as long as three intervals of the timer: a
    // tick that the timer had due would come in it.
    static void pumpAWhile() { QTest::qWait(30); }

    // The first `kReadsBefore` reads have run, the display shows them.
    void startShowing(const Reading& first)
    {
        start(first);
        ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= kReadsBefore; }));
        settle();
    }
};

TEST_F(OneCallAtATime, WhatTheOperatorDidInsideAReadRunsWhenTheReadHasReturned)
{
    const Reading before = Reading{}.connected(1, 62170).value(0, 1500);
    startShowing(before);
    ASSERT_EQ(shown(0), QStringLiteral("1.500"));

    // The next read delivers 1700 on channel 1 and lets the events through
    // with half of its values written: the operator zeroes channel 1,
    // starts the reference search on channel 3, enters a period length on
    // channel 2 and closes the window, and the library's loop goes on.
    library.setValues(Reading{}.connected(1, 62170).value(0, 1700).v);
    auto operatorActs = [&] {
        QTest::mouseClick(form.Nullen_[0], Qt::LeftButton);
        QTest::mouseClick(form.ref_punkt_anfahren[2], Qt::LeftButton);
        type(1, QStringLiteral("0.5"));
        QTest::keyClick(form.Periodenlaenge[1], Qt::Key_Return);
        form.close();
        pumpAWhile();
    };
    auto closing = [] { pumpAWhile(); };
    inside("sensorwert", library.count("sensorwert") + 2, operatorActs);
    inside("USBClose", 1, closing);

    ASSERT_TRUE(WaitFor([&] { return library.count("USBClose") == 1; }));
    const int reads = library.count("sensorwert");
    // One call at a time, and nothing after USBClose.
    EXPECT_EQ(CollapsedCalls(library.calls()),
              "install sensorwert×" + std::to_string(reads) + " Ref_punkt_anfahren USBClose");
    // The zero against the completed reading, as the display showed it.
    EXPECT_EQ(shown(0), QStringLiteral("1.700"));
    EXPECT_DOUBLE_EQ(state.nullpunkt[0], -1.7);
    EXPECT_EQ(library.refChannel(0), 3.0);
    EXPECT_EQ(form.ref_punkt_anfahren[2]->text(), QStringLiteral("Ref Anfahren"));
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    // The window has closed, and its timer is off for good.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isEnabled());
    form.Timer1->setEnabled(true);
    EXPECT_FALSE(form.Timer1->isEnabled());
}

TEST_F(OneCallAtATime, NoTickComesInsideAReferenceSearchThatPumps)
{
    startShowing(Reading{}.connected(1, 62170).value(3, 2000));
    auto searching = [&] {
        pumpAWhile();
        QTest::mouseClick(form.Nullen_[3], Qt::LeftButton);
        pumpAWhile();
    };
    inside("Ref_punkt_anfahren", 1, searching);
    QTest::mouseClick(form.ref_punkt_anfahren[3], Qt::LeftButton);
    // The search has returned and the zero after it has run: the working
    // value was the shown one, so the display reads 0 from the next tick.
    EXPECT_EQ(library.count("Ref_punkt_anfahren"), 1);
    settle();
    EXPECT_EQ(shown(3), QStringLiteral("0.000"));
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
}

TEST_F(OneCallAtATime, ARefusedCloseLeavesTheReadoutPolling)
{
    BoxCloser boxes;
    startShowing(Reading{}.connected(1, 62170));
    form.OnClose = [] { throw std::runtime_error("Schließen abgelehnt"); };
    form.close();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(form.isVisible());
    settle();  // ticks go on
    EXPECT_EQ(library.count("USBClose"), 0);
    app::BindWindowEvents(form, state);  // the close that TearDown asks for may run
}

// Qt lets no close() through while one runs; a close request of the window
// system's, arriving as an event inside USBClose's own loop, still comes.
TEST_F(OneCallAtATime, ACloseInsideUSBCloseClosesOnce)
{
    startShowing(Reading{}.connected(1, 62170));
    auto closingAgain = [&] {
        QCoreApplication::postEvent(&form, new QCloseEvent);
        pumpAWhile();
    };
    inside("USBClose", 1, closingAgain);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(library.count("USBClose"), 1);
    const std::string calls = library.calls();
    EXPECT_EQ(calls.find("(nested)"), std::string::npos) << CollapsedCalls(calls);
    EXPECT_EQ(calls.find("(after USBClose)"), std::string::npos) << CollapsedCalls(calls);
}

}  // namespace
