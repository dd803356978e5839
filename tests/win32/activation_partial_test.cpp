// A "quellvanz.dll" beside the program that lacks the entry point "install":
// silently unbound, never called, not even at close.

#include <gtest/gtest.h>

#include "app/win32/window_events.h"
#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

TEST(Win32ActivationWithPartialLibrary, NoMessageNeverCalled)
{
    measure::State state;
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Timer1->isEnabled(); }));
    RecorderControl library(RECORDER_PATH);
    EXPECT_TRUE(state.Module);
    EXPECT_NE(state.SetupApiLib, 0u);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_EQ(state.entry.USBClose, nullptr);
    EXPECT_EQ(state.entry.Ref_punkt_anfahren, nullptr);

    // Ticks run, unbound: the neutral display; the reference command calls
    // nothing either.
    ASSERT_TRUE(WaitFor([&] { return form.Anzeige[0]->caption() == "Anzeige1"; }));
    EnableWindow(form.ref_punkt_anfahren[0]->handle(), TRUE);
    SendMessageW(form.ref_punkt_anfahren[0]->handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.ref_punkt_anfahren[0]->caption(), "Ref Anfahren");
    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(library.count("sensorwert"), 0);
    EXPECT_EQ(library.count("Ref_punkt_anfahren"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

}  // namespace
