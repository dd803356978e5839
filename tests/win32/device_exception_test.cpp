// A library that faults inside a call, as a real DLL does: a structured
// exception in install, in a tick's sensorwert or in USBClose is shown in
// the error box, and the program goes on by its rules for a failure there.
// The recording library beside the test raises it (RecorderControl::setFault).

#include <gtest/gtest.h>

#include <string>

#include "app/win32/window_events.h"
#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "tests/win32/win32_support.h"
#include "ui/events/error_text.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

std::string ProgramTitle()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return ui::ApplicationTitle(path);
}

// The one box seen: the error icon, one OK button, the application's title,
// and a text that begins with `name` and names the library.
void ExpectFaultBox(const win32test::BoxCloser& boxes, const std::string& name)
{
    ASSERT_EQ(boxes.count(), 1u);
    const win32test::SeenBox& box = boxes.seen()[0];
    EXPECT_EQ(box.title, ProgramTitle());
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.text.rfind(name + " bei Adresse ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("quellvanz.dll'"), std::string::npos) << box.text;
}

class Win32DeviceException : public testing::Test {
protected:
    void SetUp() override { library.reset(); }

    RecorderControl library{RECORDER_PATH};
    measure::State state;
};

TEST_F(Win32DeviceException, FaultInATickStopsTheTimer)
{
    library.setFault("sensorwert", 3, AccessViolation);
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() > 0; }));
    // Under qemu-i386 (the 32-bit wine here) an access violation comes as an
    // illegal instruction: the emulator reports 0xC000001D for it.
#ifdef _WIN64
    ExpectFaultBox(boxes, "Zugriffsverletzung");
#else
    ExpectFaultBox(boxes, boxes.seen()[0].text.rfind("Ungültiger Befehl", 0) == 0 ? "Ungültiger Befehl"
                                                                                  : "Zugriffsverletzung");
#endif
    EXPECT_FALSE(form.Timer1->isEnabled());
    EXPECT_FALSE(WaitFor([&] { return library.count("sensorwert") > 3; }, 200));
    EXPECT_TRUE(IsWindowVisible(form.handle()));

    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
    EXPECT_EQ(CollapsedCalls(library.calls()), "install sensorwert×3 USBClose");
}

TEST_F(Win32DeviceException, FaultInInstallLeavesTheLibraryBoundAndTheTimerOff)
{
    library.setFault("install", 1, Raise);
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() > 0; }));
    ExpectFaultBox(boxes, "Externe Exception E0564D58");
    EXPECT_TRUE(state.DLL);
    EXPECT_FALSE(form.Timer1->isEnabled());
    EXPECT_FALSE(WaitFor([&] { return library.count("sensorwert") > 0; }, 200));

    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
    EXPECT_EQ(library.calls(), "install USBClose");
}

// A failing USBClose, by a trap and by RaiseException (the one a processor
// without floating-point traps still shows).
class Win32USBCloseException : public Win32DeviceException, public testing::WithParamInterface<RecorderFault> {};

TEST_P(Win32USBCloseException, KeepsTheWindow)
{
    library.setFault("USBClose", 1, GetParam());
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= 2; }));
    const bool closed = win32test::CloseWindow(form.handle());
    if (library.calls().find("USBClose(not trapped)") != std::string::npos)
        GTEST_SKIP() << "the processor raised no floating-point trap (qemu-i386 emulates none)";
    EXPECT_FALSE(closed);
    ExpectFaultBox(boxes, GetParam() == ZeroDivide ? "Gleitkommadivision durch Null" : "Externe Exception E0564D58");
    EXPECT_TRUE(IsWindowVisible(form.handle()));
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_EQ(CollapsedCalls(library.calls()).rfind("install sensorwert×", 0), 0u) << library.calls();
    EXPECT_NE(library.calls().find(" USBClose"), std::string::npos) << library.calls();
}

INSTANTIATE_TEST_SUITE_P(Faults, Win32USBCloseException, testing::Values(ZeroDivide, Raise),
                         [](const testing::TestParamInfo<RecorderFault>& fault) {
                             return fault.param == ZeroDivide ? std::string("ZeroDivide") : std::string("Raise");
                         });

}  // namespace
