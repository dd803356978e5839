// The full library beside the program: bound, installed once, polled, and
// closed once at the end.

#include "tests/libs/recorder.h"
#include "tests/window/activation_fixture.h"

namespace {

class ActivationWithLibrary : public windowtest::Activation {
protected:
    RecorderControl library{RECORDER_PATH};
};

TEST_F(ActivationWithLibrary, WindowClosedBeforeActivationCallsNothing)
{
    library.reset();
    measure::State unshown;
    const auto never = windowtest::MakeDriver(unshown);
    never->bindWindowEvents(unshown);
    never->close();
    EXPECT_TRUE(never->waitClosed());
    EXPECT_EQ(library.count("install"), 0);
    EXPECT_EQ(library.count("USBClose"), 0);
}

TEST_F(ActivationWithLibrary, InstallOncePollThenCloseOnce)
{
    library.reset();
    const auto boxes = window->answerBoxes();
    showAndActivate();
    EXPECT_TRUE(state.Module);
    EXPECT_TRUE(state.DLL);
    EXPECT_EQ(library.count("install"), 1);
    EXPECT_EQ(library.installArg(0), 0.0);
    EXPECT_EQ(library.installArg(1), 0.0);

    ASSERT_TRUE(window->waitFor([&] { return library.count("sensorwert") >= 3; }));
    ASSERT_TRUE(window->switchAwayAndBack());
    EXPECT_EQ(library.count("install"), 1);

    window->close();
    ASSERT_TRUE(window->waitClosed());
    EXPECT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    ASSERT_TRUE(window->waitIntervals(3));
    EXPECT_EQ(library.count("sensorwert"), reads);
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_EQ(boxes->count(), 0u);
}

}  // namespace
