// A "quellvanz.dll" beside the program that lacks the entry point "install":
// silently unbound, never called, not even at close.

#include "activation_fixture.h"
#include "tests/libs/recorder.h"

namespace {

using ActivationWithPartialLibrary = ActivatedWindow;

TEST_F(ActivationWithPartialLibrary, NoMessageNeverCalled)
{
    BoxCloser boxes;
    showAndActivate();
    RecorderControl library(RECORDER_PATH);
    EXPECT_TRUE(state.Module);
    EXPECT_NE(state.SetupApiLib, 0u);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_EQ(state.entry.USBClose, nullptr);
    EXPECT_EQ(state.entry.Ref_punkt_anfahren, nullptr);
    EXPECT_TRUE(form.Timer1->isEnabled());

    // The ticks run unbound: the first one puts up the neutral display.
    ASSERT_TRUE(WaitFor([&] { return form.Anzeige[0]->text() == QStringLiteral("Anzeige1"); }));
    form.ref_punkt_anfahren[0]->setEnabled(true);
    form.ref_punkt_anfahren[0]->click();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(library.count("sensorwert"), 0);
    EXPECT_EQ(library.count("Ref_punkt_anfahren"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

}  // namespace
