// What only the Win32 window has, beside the display and command suites
// (tests/window): a failing tick's box, modal to the readout, in front and
// answered by the operator's key while another window was active.

#include <cmath>

#include "tests/win32/win32_support.h"
#include "tests/window/live_fixture.h"
#include "tests/window/form_driver.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

class Win32Live : public windowtest::LiveWindow {
protected:
    ui::TForm1& form = windowtest::FormOf<ui::TForm1>(*window);
};

// A tick that fails while another window is active (in the operator's
// case another program's): the box must still be modal to the readout and
// in front, with the keyboard, and once answered the readout works again.
TEST_F(Win32Live, AFailingTicksBoxIsModalToTheReadoutAndInFront)
{
    bool readoutEnabledWhileOpen = true;
    win32test::BoxCloser boxes([&] { readoutEnabledWhileOpen = IsWindowEnabled(form.handle()) != FALSE; },
                               win32test::Answer::Enter);
    start(Reading{}.connected(1, 62170).value(0, 1000));
    settle();
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }));

    library.setValues(Reading{}.connected(1, 62170).value(0, 2000).code(4, std::nan("")).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1 && !boxes.answering(); }));
    DestroyWindow(other);
    const win32test::SeenBox& box = boxes.seen()[0];
    EXPECT_EQ(box.text, "Ungültige Gleitkommaoperation.");
    EXPECT_EQ(box.owner, form.handle());
    EXPECT_FALSE(readoutEnabledWhileOpen);
    EXPECT_TRUE(box.foreground);
    EXPECT_TRUE(box.answeredByKey);
    EXPECT_FALSE(form.Timer1->isEnabled());

    ASSERT_TRUE(IsWindowEnabled(form.handle()));
    const double working = state.Periodensensorwert[0];
    ASSERT_NE(working, 0.0);
    win32test::ClickAt(win32test::CentreOnScreen(form.Nullen_[0]->handle()));
    EXPECT_EQ(state.nullpunkt[0], -working);
    EXPECT_EQ(boxes.count(), 1u);
}

// The session ends (shut-down, log-off, an update's restart): the readout
// agrees, and closes when the end comes, as its close button closes it. An
// end that another program called off changes nothing.
TEST_F(Win32Live, TheSessionsEndClosesTheReadoutWithOneUSBClose)
{
    start(Reading{}.connected(1, 62170).value(0, 1000));
    settle();
    EXPECT_EQ(SendMessageW(form.handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(form.handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(window->isOpen());
    settle();  // still polling
    EXPECT_EQ(library.count("USBClose"), 0);

    EXPECT_EQ(SendMessageW(form.handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), TRUE);
    SendMessageW(form.handle(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    // Closed before the answer: the process may end with it.
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_FALSE(IsWindow(form.handle()));
    EXPECT_TRUE(window->waitClosed());
    EXPECT_EQ(CollapsedCalls(library.calls()).find("(after USBClose)"), std::string::npos);
}

}  // namespace
