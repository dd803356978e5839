// The full library beside the program: bound, installed once, polled, and
// closed once at the end.

#include "activation_fixture.h"
#include "tests/libs/recorder.h"

namespace {

class ActivationWithLibrary : public ActivatedWindow {
protected:
    RecorderControl library{RECORDER_PATH};
};

TEST_F(ActivationWithLibrary, WindowClosedBeforeActivationCallsNothing)
{
    library.reset();
    measure::State unshown;
    ui::TForm1 never{unshown};
    app::BindWindowEvents(never, unshown);
    EXPECT_TRUE(never.close());
    EXPECT_EQ(library.count("install"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

TEST_F(ActivationWithLibrary, InstallOncePollThenCloseOnce)
{
    library.reset();
    BoxCloser boxes;
    showAndActivate();
    EXPECT_TRUE(state.Module);
    EXPECT_TRUE(state.DLL);
    EXPECT_EQ(library.count("install"), 1);
    EXPECT_EQ(library.installArg(0), 0.0);
    EXPECT_EQ(library.installArg(1), 0.0);
    EXPECT_TRUE(form.Timer1->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= 3; }));

    ASSERT_TRUE(SwitchAwayAndBack(form));
    EXPECT_EQ(library.count("install"), 1);

    EXPECT_TRUE(form.close());
    EXPECT_EQ(library.count("USBClose"), 1);
    // A tick the close left running would have read by the third interval.
    ASSERT_TRUE(WaitForTicksOf(ui::Form1Window().timerIntervalMs, 3));
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
