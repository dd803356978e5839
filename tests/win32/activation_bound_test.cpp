// The full library beside the program: bound, installed once, polled, and
// closed once at the end.

#include <gtest/gtest.h>

#include "app/win32/window_events.h"
#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

// The window is bound but not shown before it is closed, so the close path runs with no library
// bound.
TEST(Win32ActivationWithLibrary, WindowClosedBeforeActivationCallsNothing)
{
    RecorderControl library(RECORDER_PATH);
    // Both tests open the same recorder and compare absolute counts, so each clears it before its
    // window exists.
    library.reset();
    measure::State state;
    ui::TForm1 never{state};
    app::BindWindowEvents(never, state);
    EXPECT_TRUE(win32test::CloseWindow(never.handle()));
    EXPECT_EQ(library.count("install"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

TEST(Win32ActivationWithLibrary, InstallOncePollThenCloseOnce)
{
    RecorderControl library(RECORDER_PATH);
    library.reset();
    measure::State state;
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    // A running timer marks the end of activation; the state and the install count are read only
    // after it.
    ASSERT_TRUE(WaitFor([&] { return form.Timer1->isEnabled(); }));
    EXPECT_TRUE(state.Module);
    EXPECT_TRUE(state.DLL);
    EXPECT_EQ(library.count("install"), 1);
    EXPECT_EQ(library.installArg(0), 0.0);
    EXPECT_EQ(library.installArg(1), 0.0);
    ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= 3; }));
    // A second activation must leave the install count at 1.
    ASSERT_TRUE(win32test::SwitchAwayAndBack(form.handle()));
    EXPECT_EQ(library.count("install"), 1);

    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
    EXPECT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    // Here the wait has to time out: one more read within 200 ms, some twenty intervals of the 10
    // ms timer, would fail the test.
    EXPECT_FALSE(WaitFor([&] { return library.count("sensorwert") > reads; }, 200));
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
