// A "quellvanz.dll" beside the program that lacks the entry point "install":
// silently unbound, never called, not even at close.

#include "tests/libs/recorder.h"
#include "tests/window/activation_fixture.h"

namespace {

using ActivationWithPartialLibrary = windowtest::Activation;

TEST_F(ActivationWithPartialLibrary, NoMessageNeverCalled)
{
    const auto boxes = window->answerBoxes();
    showAndActivate();
    RecorderControl library(RECORDER_PATH);
    EXPECT_TRUE(state.Module);
    EXPECT_NE(state.SetupApiLib, 0u);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_EQ(state.entry.USBClose, nullptr);
    EXPECT_EQ(state.entry.Ref_punkt_anfahren, nullptr);

    // The ticks run unbound: the first one puts up the neutral display.
    ASSERT_TRUE(window->waitFor([&] { return window->text("Anzeige1") == "Anzeige1"; }));
    // The reference command calls nothing either. The timer stops first, so
    // that no tick disables the button again before the click arrives.
    window->controls().setTimerEnabled(false);
    window->controls().setRefEnabled(0, true);
    window->click("ref_punkt_anfahren1");
    EXPECT_EQ(window->text("ref_punkt_anfahren1"), "Ref Anfahren");
    window->close();
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(library.count("sensorwert"), 0);
    EXPECT_EQ(library.count("Ref_punkt_anfahren"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

}  // namespace
