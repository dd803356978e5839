// Whole ticks through the real Win32 window over the recording device
// library, and the operator's commands: buttons clicked, numbers typed,
// focus moved, while the timer polls.

#include <cmath>

#include "tests/win32/live_fixture.h"

namespace {

using win32test::WaitFor;
using Win32Live = LiveWindow;

TEST_F(Win32Live, ATickShowsHeaderValuesErrorsAndReferenceStates)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, -2.5).code(2, 2).code(7, 2).ref(3, 16).ref(4, 2));
    settle();
    EXPECT_EQ(form.USB_DEVICE->caption(), "Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(shown(0), "1.500");
    EXPECT_EQ(shown(1), "-2.500");
    EXPECT_EQ(form.Anzeige[0]->fontSize(), 30);
    EXPECT_EQ(shown(2), "Prüfsummen Fehler! ");
    EXPECT_EQ(shown(7), "Prüfsummenfehler! ");
    EXPECT_EQ(form.Anzeige[2]->fontSize(), 18);
    EXPECT_EQ(form.Fehler[2]->colour(), RGB(255, 0, 0));
    EXPECT_EQ(form.Fehler[0]->colour(), RGB(0, 128, 0));
    EXPECT_EQ(form.ref_punkt_anfahren[3]->caption(), "Ref4 OK");
    EXPECT_EQ(form.ref_punkt_anfahren[4]->caption(), "Ref5 anfahren");
    EXPECT_TRUE(form.ref_punkt_anfahren[0]->isEnabled());

    deliver(Reading{}.connected(0, 0));
    EXPECT_EQ(form.USB_DEVICE->caption(), "USB Gerät?");
    EXPECT_EQ(shown(0), "Anzeige1");
    EXPECT_FALSE(form.ref_punkt_anfahren[0]->isEnabled());
    EXPECT_EQ(form.Fehler[2]->colour(), RGB(0, 128, 0));
}

// A steady display: every tick writes every caption, colour and font size
// again, and nothing is drawn anew.
TEST_F(Win32Live, AStillDisplayCausesNoRedraw)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).code(2, 2).ref(3, 16));
    settle();
    settle();
    win32test::RedrawCounter redraws(form.handle());
    const int reads = library.count("sensorwert");
    ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= reads + 20; }));
    EXPECT_EQ(redraws.count(), 0);
}

TEST_F(Win32Live, ZeroThenClear)
{
    start(Reading{}.connected(1, 62170).value(0, 1500));
    settle();
    ASSERT_EQ(shown(0), "1.500");
    win32test::ClickAt(win32test::CentreOnScreen(form.Nullen_[0]->handle()));
    settle();
    EXPECT_EQ(shown(0), "0.000");
    deliver(Reading{}.connected(1, 62170).value(0, 1600));
    EXPECT_EQ(shown(0), "0.100");
    win32test::ClickAt(win32test::CentreOnScreen(form.ce_[0]->handle()));
    settle();
    EXPECT_EQ(shown(0), "1.600");
}

TEST_F(Win32Live, ReferenceSearchOnChannelEight)
{
    start(Reading{}.connected(1, 62170).value(7, 5).ref(7, 0));
    settle();
    state.nullpunkt[7] = 3.0;
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 1));
    win32test::ClickAt(win32test::CentreOnScreen(form.ref_punkt_anfahren[7]->handle()));
    ASSERT_EQ(library.count("Ref_punkt_anfahren"), 1);
    EXPECT_EQ(library.refChannel(0), 8.0);
    EXPECT_EQ(state.nullpunkt[7], 0.0);
    settle();  // status 1: the caption stays
    EXPECT_EQ(form.ref_punkt_anfahren[7]->caption(), "Ref Anfahren");
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 2));
    EXPECT_EQ(form.ref_punkt_anfahren[7]->caption(), "Ref8 anfahren");
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 16));
    EXPECT_EQ(form.ref_punkt_anfahren[7]->caption(), "Ref8 OK");
}

TEST_F(Win32Live, EnterTakesThePeriodLengthAndGoesNoFurther)
{
    start(Reading{}.connected(1, 62170).value(2, 10));
    type(2, L"0.25");
    win32test::PressKey(VK_RETURN);
    EXPECT_EQ(state.Periodenlaenge_double[2], 0.25);
    EXPECT_EQ(form.Periodenlaenge[2]->text(), "0.25");
    EXPECT_EQ(GetFocus(), form.Periodenlaenge[2]->handle());
    settle();
    EXPECT_EQ(shown(2), "2.500");
}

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

struct Entry {
    char32_t separator;
    const wchar_t* typed;
    double taken;       // NAN: rejected
    const char* error;  // the box's text when rejected
};

class Win32PeriodEntry : public Win32Live, public ::testing::WithParamInterface<Entry> {};

TEST_P(Win32PeriodEntry, EnterAcceptsOrRejectsAsTheLocaleSays)
{
    const Entry& e = GetParam();
    win32test::BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    common::FormatSettings.DecimalSeparator = e.separator;
    state.Periodenlaenge_double[4] = 7.0;
    type(4, e.typed);
    win32test::PressKey(VK_RETURN);
    if (std::isnan(e.taken)) {
        ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
        EXPECT_EQ(boxes.seen()[0].text, e.error);
        EXPECT_EQ(boxes.seen()[0].title, "win32_live_test");
        EXPECT_EQ(state.Periodenlaenge_double[4], 7.0);
    } else {
        EXPECT_EQ(state.Periodenlaenge_double[4], e.taken);
        EXPECT_EQ(boxes.count(), 0u);
    }
    EXPECT_EQ(form.Periodenlaenge[4]->text(), common::Utf8(e.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Win32PeriodEntry,
    ::testing::Values(Entry{U',', L"0,5", 0.5, ""},
                      Entry{U',', L"0.5", NAN, "'0.5' ist kein gültiger Gleitkommawert."},
                      Entry{U'.', L"0.5", 0.5, ""},
                      Entry{U'.', L"0,5", NAN, "'0,5' ist kein gültiger Gleitkommawert."},
                      Entry{U'.', L"  -2e-3 ", -0.002, ""},
                      Entry{U'.', L"1e400", NAN, "Gleitkommaüberlauf."},
                      Entry{U'.', L"abc", NAN, "'abc' ist kein gültiger Gleitkommawert."}));

TEST_F(Win32Live, TabOutOfAnEmptiedEditShowsTheErrorAndKeepsTheLength)
{
    win32test::BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    type(0, L"");
    win32test::PressKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, "'' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(state.Periodenlaenge_double[0], 0.001);
    // The box taking the focus is no second leave; the ticks go on.
    settle();
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(form.Timer1->isEnabled());
}

TEST_F(Win32Live, PanelHiddenByATickTakesTheFocusedEditsTextInsideTheTick)
{
    win32test::BoxCloser boxes;
    start(Reading{}.connected(0, 0));
    settle();
    type(3, L"x");
    // Model M2 hides the period-length edits; the edit's leave runs inside
    // that tick, its error is shown from there, and the tick goes on.
    library.setValues(Reading{}.connected(1, 62166).value(0, 3).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, "'x' ist kein gültiger Gleitkommawert.");
    settle();
    EXPECT_FALSE(IsWindowVisible(form.Panel1->handle()));
    EXPECT_EQ(form.USB_DEVICE->caption(), "Velmorix M2: USB Version 2.09 PID F2D6");
    EXPECT_EQ(shown(0), "3.000");
    EXPECT_TRUE(form.Timer1->isEnabled());
    EXPECT_EQ(boxes.count(), 1u);
}

// A close that arrives while a tick waits inside an error box (here one from
// the focus-leave handler the tick runs) closes the device; the tick, going
// on afterwards, must not switch the timer on again.
TEST_F(Win32Live, NoReadFollowsACloseHandledInsideTheBoxOfATick)
{
    win32test::BoxCloser boxes([&] { SendMessageW(form.handle(), WM_CLOSE, 0, 0); });
    start(Reading{}.connected(0, 0));
    settle();
    type(3, L"x");
    library.setValues(Reading{}.connected(1, 62166).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    ASSERT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    EXPECT_FALSE(WaitFor([&] { return library.count("sensorwert") > reads; }, 300));
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_FALSE(form.Timer1->isEnabled());
}

}  // namespace
