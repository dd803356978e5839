// The Win32 main window as built: places, texts, fonts, hints, tab order, and
// the rules of its control layer (focus, auto-size, labels beneath, no-op
// writes), driven through window messages and real input as an operator's
// keyboard and mouse would drive it.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "common/failure.h"
#include "common/numbers.h"
#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/application.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form.handle(); }));
    }

    HWND handle(const char* name) const
    {
        ui::TControl* c = form.control(name);
        EXPECT_NE(c, nullptr) << name;
        return c ? c->handle() : nullptr;
    }

    std::string focusName() const
    {
        const HWND focus = GetFocus();
        if (focus == form.handle())
            return "Form1";
        ui::TControl* c = ui::TControl::Of(focus);
        return c ? c->name() : "?";
    }

    measure::State state;
    ui::TForm1 form{state};
};

// ---------------------------------------------------------------- layout

struct Placed {
    const char* name;
    int left, top, width, height;
};

class Win32Geometry : public Win32Window, public ::testing::WithParamInterface<Placed> {};

TEST_P(Win32Geometry, SitsWhereTheFormPutsIt)
{
    const Placed& p = GetParam();
    const RECT r = win32test::PlaceInParent(handle(p.name));
    EXPECT_EQ(r.left, p.left) << p.name;
    EXPECT_EQ(r.top, p.top) << p.name;
    EXPECT_EQ(r.right - r.left, p.width) << p.name;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Win32Geometry,
    ::testing::Values(
        Placed{"Panel12", 37, 15, 643, 60}, Placed{"Panel1", 29, 566, 440, 45},
        Placed{"Nullen_1", 29, 85, 70, 23}, Placed{"ce_1", 111, 85, 30, 23},
        Placed{"Fehler1", 198, 83, 25, 25}, Placed{"ref_punkt_anfahren1", 547, 85, 141, 23},
        Placed{"Nullen_4", 29, 220, 70, 23}, Placed{"Fehler5", 198, 263, 25, 25},
        Placed{"ref_punkt_anfahren3", 547, 176, 141, 22},
        Placed{"ref_punkt_anfahren7", 547, 356, 141, 22},
        Placed{"ref_punkt_anfahren8", 547, 398, 141, 24}, Placed{"ce_8", 111, 400, 30, 23},
        Placed{"Periodenlaenge1", 142, 15, 30, 20}, Placed{"Periodenlaenge3", 215, 15, 31, 20},
        Placed{"Periodenlaenge8", 400, 15, 31, 20}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Win32Window, TitleIconMaximisedAndStartState)
{
    EXPECT_EQ(win32test::Text(form.handle()), "Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0");
    EXPECT_NE(SendMessageW(form.handle(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_TRUE(IsZoomed(form.handle()));
    RECT client;
    GetClientRect(form.handle(), &client);
    EXPECT_GE(client.right, 953);

    EXPECT_EQ(form.USB_DEVICE->caption(), "USB Gerät?");
    EXPECT_EQ(win32test::PlaceInParent(form.USB_DEVICE->handle()).left, 29);
    EXPECT_EQ(win32test::PlaceInParent(form.USB_DEVICE->handle()).top, 530);
    EXPECT_EQ(form.Inkrementwert_label->caption(), "Inkrementenwert");
    EXPECT_FALSE(form.Timer1->isEnabled());
    for (int ch = 0; ch < 8; ++ch) {
        const std::string n = std::to_string(ch + 1);
        EXPECT_EQ(win32test::Text(form.Nullen_[ch]->handle()), "Nullen  " + n);
        EXPECT_EQ(win32test::Text(form.ce_[ch]->handle()), "CE");
        EXPECT_EQ(win32test::Text(form.Anzeige[ch]->handle()), "Anzeige " + n);
        EXPECT_EQ(win32test::Text(form.ref_punkt_anfahren[ch]->handle()), "Ref" + n + "?");
        EXPECT_FALSE(IsWindowEnabled(form.ref_punkt_anfahren[ch]->handle()));
        EXPECT_TRUE(IsWindowEnabled(form.Nullen_[ch]->handle()));
        EXPECT_EQ(form.Fehler[ch]->colour(), RGB(0, 128, 0));
        EXPECT_EQ(form.Periodenlaenge[ch]->text(), "1");
        EXPECT_EQ(form.Anzeige[ch]->textColour(), RGB(255, 0, 0));
        EXPECT_EQ(win32test::PlaceInParent(form.Anzeige[ch]->handle()).right, 531);
    }
}

// The face Windows really draws with for a control's font.
std::wstring RealisedFace(HWND hwnd)
{
    const HDC dc = GetDC(hwnd);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return face;
}

TEST_F(Win32Window, FontsByCharacterHeight)
{
    using win32test::FontOf;
    // Drawn in Tahoma itself; Arial, where a system has none (wine), in its
    // metric-compatible stand-in.
    EXPECT_EQ(RealisedFace(form.Periodenlaenge[0]->handle()), L"Tahoma");
    EXPECT_EQ(RealisedFace(form.Label12->handle()), L"Tahoma");
    const std::wstring arial = RealisedFace(form.Anzeige[0]->handle());
    EXPECT_TRUE(arial == L"Arial" || arial == L"Liberation Sans") << common::Utf8(arial);
    EXPECT_EQ(FontOf(form.Periodenlaenge[0]->handle()).face, L"Tahoma");
    EXPECT_EQ(FontOf(form.Periodenlaenge[0]->handle()).height, 10);
    EXPECT_EQ(FontOf(form.USB_DEVICE->handle()).face, L"Arial");
    EXPECT_EQ(FontOf(form.USB_DEVICE->handle()).height, 15);
    EXPECT_TRUE(FontOf(form.USB_DEVICE->handle()).bold);
    EXPECT_EQ(FontOf(form.Nullen_[2]->handle()).face, L"Arial");
    EXPECT_EQ(FontOf(form.Anzeige[0]->handle()).height, 25);
    EXPECT_EQ(form.Anzeige[0]->fontSize(), 19);
    EXPECT_EQ(FontOf(form.Label12->handle()).face, L"Tahoma");
    EXPECT_EQ(FontOf(form.Label12->handle()).height, 13);
    EXPECT_FALSE(FontOf(form.Label12->handle()).bold);
}

// ---------------------------------------------------------------- hints

struct Hover {
    const char* name;
    const char* hint;  // empty: none shows
};

class Win32Hints : public Win32Window, public ::testing::WithParamInterface<Hover> {};

TEST_P(Win32Hints, ShowOnlyForTheOperatorsControls)
{
    const Hover& h = GetParam();
    win32test::MoveMouseTo(win32test::CentreOnScreen(handle(h.name)));
    if (*h.hint) {
        EXPECT_TRUE(WaitFor([&] { return win32test::VisibleHint() == h.hint; }, 3000))
            << h.name << " shows '" << win32test::VisibleHint() << "'";
    } else {
        EXPECT_FALSE(WaitFor([] { return !win32test::VisibleHint().empty(); }, 1200))
            << h.name << " shows '" << win32test::VisibleHint() << "'";
    }
    // Away from every control, so that the next hint starts afresh.
    win32test::MoveMouseTo({900, 900});
    WaitFor([] { return win32test::VisibleHint().empty(); }, 3000);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Win32Hints,
    ::testing::Values(Hover{"Nullen_3", "Nullen des Zählers"},
                      Hover{"ce_6", "Nullung wider rückgängig machen"},
                      Hover{"USB_DEVICE", "Zeigt die Velmorix an"},
                      Hover{"Periodenlaenge1", "Periodenlänge der Sinuskurve des Messsystems"},
                      Hover{"Periodenlaenge2", "Periodenlänge der Sinuskutfe des Messsystems"},
                      Hover{"Label16", ""}, Hover{"Anzeige4", ""}, Hover{"Fehler3", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- auto-size

TEST_F(Win32Window, ValueLabelGrowsToTheLeftHeaderToTheRight)
{
    const HWND value = form.Anzeige[2]->handle();
    const LONG before = win32test::PlaceInParent(value).left;
    form.setValueFontSize(2, 30);
    form.setValueCaption(2, "-123456.789");
    EXPECT_EQ(win32test::PlaceInParent(value).right, 531);
    EXPECT_LT(win32test::PlaceInParent(value).left, before);
    EXPECT_EQ(win32test::FontOf(value).height, 40);
    form.setValueFontSize(2, 18);
    form.setValueCaption(2, "Geschwindigkeits Fehler! ");
    EXPECT_EQ(win32test::PlaceInParent(value).right, 531);
    EXPECT_EQ(win32test::FontOf(value).height, 24);

    form.setHeaderCaption("Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(win32test::PlaceInParent(form.USB_DEVICE->handle()).left, 29);
    EXPECT_GT(win32test::PlaceInParent(form.USB_DEVICE->handle()).right, 229);
}

TEST_F(Win32Window, ResizingMovesNothing)
{
    const RECT before = win32test::PlaceInParent(form.Anzeige[7]->handle());
    ShowWindow(form.handle(), SW_RESTORE);
    SetWindowPos(form.handle(), nullptr, 0, 0, 1200, 900, SWP_NOZORDER | SWP_NOMOVE);
    win32test::Pump(20);
    const RECT after = win32test::PlaceInParent(form.Anzeige[7]->handle());
    EXPECT_TRUE(EqualRect(&before, &after));
    const RECT panel = win32test::PlaceInParent(form.Panel1->handle());
    EXPECT_EQ(panel.left, 29);
    EXPECT_EQ(panel.top, 566);
}

// ---------------------------------------------------------------- focus

TEST_F(Win32Window, TabVisitsTheControlsInTheFormsOrder)
{
    EXPECT_EQ(focusName(), "Nullen_1");
    const std::vector<std::string> expected{
        "ce_1", "Nullen_2", "ce_2", "Nullen_3", "ce_3", "Nullen_4", "ce_4",
        "Periodenlaenge1", "Periodenlaenge8", "Periodenlaenge7", "Periodenlaenge6",
        "Periodenlaenge5", "Periodenlaenge4", "Periodenlaenge3", "Periodenlaenge2",
        "ce_8", "Nullen_8", "ce_7", "Nullen_7", "ce_6", "Nullen_6", "ce_5", "Nullen_5",
        "Nullen_1"};
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        win32test::PressKey(VK_TAB);
        visited.push_back(focusName());
    }
    EXPECT_EQ(visited, expected);
    win32test::PressKey(VK_TAB, true);
    EXPECT_EQ(focusName(), "Nullen_5");
}

TEST_F(Win32Window, TabFromCe2ReachesAnEnabledReferenceButton)
{
    form.setRefEnabled(1, true);
    SetFocus(form.ce_[1]->handle());
    win32test::PressKey(VK_TAB);
    EXPECT_EQ(focusName(), "ref_punkt_anfahren2");
}

TEST_F(Win32Window, HiddenPeriodPanelIsSkipped)
{
    form.setPeriodPanelVisible(false);
    SetFocus(form.ce_[3]->handle());
    win32test::PressKey(VK_TAB);
    EXPECT_EQ(focusName(), "ce_8");
}

TEST_F(Win32Window, DisablingTheFocusedButtonLeavesTheFocusOnTheWindow)
{
    form.setRefEnabled(4, true);
    SetFocus(form.ref_punkt_anfahren[4]->handle());
    form.setRefEnabled(4, false);
    EXPECT_EQ(GetFocus(), form.handle());
    // From the window itself, Tab goes on to the first control again.
    win32test::PressKey(VK_TAB);
    EXPECT_EQ(focusName(), "Nullen_1");
}

TEST_F(Win32Window, HidingThePanelOfTheFocusedEditRunsItsExitOnce)
{
    int exits = 0;
    form.Periodenlaenge[5]->OnExit = [&] {
        ++exits;
        EXPECT_EQ(GetFocus(), form.handle());
    };
    SetFocus(form.Periodenlaenge[5]->handle());
    form.setPeriodPanelVisible(false);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(GetFocus(), form.handle());
    EXPECT_FALSE(IsWindowVisible(form.Panel1->handle()));
}

TEST_F(Win32Window, AnotherWindowTakingTheActivationIsNoFocusLeave)
{
    int exits = 0;
    form.Periodenlaenge[2]->OnExit = [&] { ++exits; };
    SetFocus(form.Periodenlaenge[2]->handle());

    ASSERT_TRUE(win32test::SwitchAwayAndBack(form.handle()));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(focusName(), "Periodenlaenge3");
    // A real leave, by Tab, does run it.
    win32test::PressKey(VK_TAB);
    EXPECT_EQ(exits, 1);
}

TEST_F(Win32Window, EditSelectsAllWhenTabbedIntoNotWhenClicked)
{
    const HWND edit = form.Periodenlaenge[0]->handle();
    form.setPeriodText(0, "0.001");
    SetFocus(form.ce_[3]->handle());
    win32test::PressKey(VK_TAB);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    SetFocus(form.ce_[3]->handle());
    RECT r;
    GetWindowRect(edit, &r);
    win32test::ClickAt({r.left + 4, (r.top + r.bottom) / 2});
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end);
}

TEST_F(Win32Window, EnterClicksOnlyTheFocusedButtonEscapeNone)
{
    int clicks = 0;
    for (ui::TButton* b : form.Nullen_)
        b->OnClick = [&] { ++clicks; };
    SetFocus(form.Nullen_[1]->handle());
    win32test::PressKey(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    win32test::PressKey(VK_ESCAPE);
    EXPECT_EQ(clicks, 1);
    form.Periodenlaenge[3]->OnKeyPress = [](char16_t&) {};
    SetFocus(form.Periodenlaenge[3]->handle());
    win32test::PressKey(VK_RETURN);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Win32Window, KeyReplacedByZeroNeverReachesTheEdit)
{
    ui::TEdit* edit = form.Periodenlaenge[4];
    std::u16string seen;
    edit->OnKeyPress = [&](char16_t& key) {
        seen += key;
        if (key == u'x')
            key = 0;
    };
    form.setPeriodText(4, "");
    SetFocus(edit->handle());
    win32test::TypeText(L"1x2a");
    EXPECT_EQ(seen, u"1x2a");
    EXPECT_EQ(edit->text(), "12a");
}

// ---------------------------------------------------------------- labels beneath

// A value label grown over the buttons of its row lies beneath them: they
// are drawn over its text and get the click and the hint.
TEST_F(Win32Window, AWideLabelOverAButtonNeitherHidesItNorTakesItsClickOrHint)
{
    int clicks = 0;
    form.Nullen_[1]->OnClick = [&] { ++clicks; };
    form.setValueFontSize(1, 30);
    form.setValueCaption(1, "123456789012345680.000");
    RECT label, button;
    GetWindowRect(form.Anzeige[1]->handle(), &label);
    GetWindowRect(form.Nullen_[1]->handle(), &button);
    RECT overlap;
    ASSERT_TRUE(IntersectRect(&overlap, &label, &button)) << "the value must reach the button";
    // Beneath it in the stack of the window's children: GW_HWNDNEXT goes
    // from the top down.
    bool buttonFirst = false;
    for (HWND w = GetWindow(form.handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == form.Anzeige[1]->handle())
            break;
        buttonFirst |= w == form.Nullen_[1]->handle();
    }
    EXPECT_TRUE(buttonFirst) << "the label lies above the button";

    RedrawWindow(form.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    win32test::Pump(50);
    const HDC screen = GetDC(nullptr);
    int red = 0;
    for (LONG y = button.top + 3; y < button.bottom - 3; ++y)
        for (LONG x = button.left + 3; x < button.right - 3; ++x)
            red += GetPixel(screen, x, y) == RGB(255, 0, 0);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(red, 0) << "the label's text shows through the button";

    win32test::ClickAt(win32test::CentreOnScreen(form.Nullen_[1]->handle()));
    EXPECT_TRUE(WaitFor([&] { return clicks == 1; }, 2000));
    EXPECT_TRUE(WaitFor([] { return win32test::VisibleHint() == "Nullen des Zählers"; }, 3000))
        << "shows '" << win32test::VisibleHint() << "'";
}

// ---------------------------------------------------------------- no-op writes

TEST_F(Win32Window, WritingTheSameValueCausesNoRedraw)
{
    form.setValueCaption(0, "1.000");
    form.setValueFontSize(0, 30);
    form.setStatusColour(0, measure::kStatusRed);
    win32test::Pump(50);
    win32test::RedrawCounter redraws(form.handle());
    for (int i = 0; i < 20; ++i) {
        form.setValueCaption(0, "1.000");
        form.setValueFontSize(0, 30);
        form.setStatusColour(0, measure::kStatusRed);
        form.setRefCaption(0, "Ref1?");
        form.setRefEnabled(0, false);
        form.setHeaderCaption("USB Gerät?");
        form.setPeriodPanelVisible(true);
        form.setPeriodText(0, "1");
        win32test::Pump(2);
    }
    EXPECT_EQ(redraws.count(), 0);
    form.setValueCaption(0, "1.001");
    EXPECT_TRUE(WaitFor([&] { return redraws.count() > 0; }));
}

// ---------------------------------------------------------------- timer

double Seconds()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Switching Timer1 on starts a fresh interval: the first tick comes no
// sooner than 10 ms after (the timer asks to be woken early and waits out
// the rest), even when a tick of the old interval was already due. While it
// is off no tick arrives. (1 us less, for the rounding of the seconds.)
TEST_F(Win32Window, TimerTicksOnlyWhileOnEachSwitchOnStartingAFreshInterval)
{
    std::vector<double> ticks;
    form.Timer1->OnTimer = [&] { ticks.push_back(Seconds()); };
    for (int round = 0; round < 3; ++round) {
        form.setTimerEnabled(true);
        ASSERT_TRUE(WaitFor([&] { return !ticks.empty(); }, 2000));
        form.setTimerEnabled(false);
        Sleep(30);  // a tick of that interval falls due
        ticks.clear();
        const double on = Seconds();
        form.setTimerEnabled(true);
        ASSERT_TRUE(WaitFor([&] { return !ticks.empty(); }, 2000));
        EXPECT_GE(ticks.front() - on, 0.009999) << "round " << round;

        form.setTimerEnabled(false);
        Sleep(30);
        const std::size_t seen = ticks.size();
        win32test::Pump(60);
        EXPECT_EQ(ticks.size(), seen) << "a tick while off, round " << round;
    }
}

// Waits, without handling any message, until the timer's thread has posted
// a tick message to `window`; false when 2 s pass first.
bool TickMessageQueued(HWND window)
{
    const ULONGLONG end = GetTickCount64() + 2000;
    MSG msg;
    while (!PeekMessageW(&msg, window, ui::TTimer::kTickMessage, ui::TTimer::kTickMessage, PM_NOREMOVE)) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(1);
    }
    return true;
}

// A tick message already in the queue when the timer is switched off is no
// tick. When the timer is switched on again before the message is taken, it
// is none either, and it does not hold up the window until the new
// interval's end: a click queued behind it is handled first, and the tick
// still comes a whole interval after the switch-on.
TEST_F(Win32Window, ATickMessageQueuedBeforeTheSwitchOffRunsNoTick)
{
    std::vector<std::string> events;
    std::vector<double> ticks;
    form.Timer1->OnTimer = [&] {
        ticks.push_back(Seconds());
        events.push_back("tick");
    };
    ui::TButton& button = *form.Nullen_[0];
    button.OnClick = [&] { events.push_back("click"); };
    for (const bool onAgain : {false, true}) {
        SCOPED_TRACE(onAgain ? "switched on again" : "left off");
        ticks.clear();
        events.clear();
        form.setTimerEnabled(true);
        ASSERT_TRUE(TickMessageQueued(form.handle()));
        form.setTimerEnabled(false);
        if (!onAgain) {
            win32test::Pump(50);
            EXPECT_TRUE(ticks.empty());
            continue;
        }
        const double on = Seconds();
        form.setTimerEnabled(true);
        PostMessageW(form.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.handle()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button.handle()));
        ASSERT_TRUE(WaitFor([&] { return !ticks.empty(); }, 2000));
        form.setTimerEnabled(false);
        EXPECT_GE(ticks.front() - on, 0.009999);
        EXPECT_EQ(events, (std::vector<std::string>{"click", "tick"}));
    }
}

// Ticks come while a modal box runs its own message loop, as they do in the
// program's.
TEST_F(Win32Window, TicksComeWhileAModalBoxRunsItsOwnLoop)
{
    int ticks = 0;
    form.Timer1->OnTimer = [&] { ++ticks; };
    win32test::BoxCloser boxes({}, [&] { return ticks >= 3; });
    form.setTimerEnabled(true);
    MessageBoxW(form.handle(), L"Box", L"Box", MB_OK);
    form.setTimerEnabled(false);
    EXPECT_GE(ticks, 3);
}

// A tick that opens a box runs the box's loop inside its handler: no tick
// nests in it, whether the handler leaves the timer on or switches it on
// again before the box, and the ticks go on after it.
TEST_F(Win32Window, NoTickNestsInABoxOpenedByATick)
{
    for (const bool onAgain : {false, true}) {
        SCOPED_TRACE(onAgain ? "switched on again before the box" : "left on");
        int ticks = 0;
        int depth = 0;
        int deepest = 0;
        form.Timer1->OnTimer = [&] {
            deepest = std::max(deepest, ++depth);
            if (++ticks == 1) {
                if (onAgain) {
                    form.setTimerEnabled(false);
                    form.setTimerEnabled(true);
                }
                // Open for some intervals.
                const ULONGLONG until = GetTickCount64() + 60;
                win32test::BoxCloser boxes({}, [&] { return GetTickCount64() >= until; });
                MessageBoxW(form.handle(), L"Box", L"Box", MB_OK);
            }
            --depth;
        };
        form.setTimerEnabled(true);
        EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }, 5000));
        form.setTimerEnabled(false);
        EXPECT_EQ(deepest, 1);
    }
}

// ---------------------------------------------------------------- error display

TEST_F(Win32Window, EscapingFailureShowsTheErrorBoxAndEndsOnlyTheHandler)
{
    win32test::BoxCloser boxes;
    bool after = false;
    const auto failing = [&](bool fail) {
        if (fail)
            throw common::Failure(common::kOverflow);
        after = true;
    };
    EXPECT_FALSE(ui::Dispatch([&] { failing(true); }));
    EXPECT_FALSE(after);
    ASSERT_EQ(boxes.count(), 1u);
    const win32test::SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, "Gleitkommaüberlauf.");
    EXPECT_EQ(box.title, "win32_window_test");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    // The program goes on: the next handler runs, and the window still
    // takes the operator's keys.
    EXPECT_TRUE(ui::Dispatch([&] { failing(false); }));
    EXPECT_TRUE(after);
    SetFocus(form.Nullen_[0]->handle());
    win32test::PressKey(VK_TAB);
    EXPECT_EQ(focusName(), "ce_1");
}

// ---------------------------------------------------------------- regional settings

// Sets the user's decimal symbol for the test and puts the old one back.
class DecimalSymbol {
public:
    explicit DecimalSymbol(const wchar_t* symbol)
    {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_, 8);
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol);
    }
    ~DecimalSymbol() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_); }

private:
    wchar_t saved_[8] = {};
};

TEST_F(Win32Window, AChangeOfTheRegionalSettingsReachesTheNumberTexts)
{
    common::GetFormatSettings();
    const char32_t before = common::FormatSettings.DecimalSeparator;
    const bool comma = before == U',';
    {
        DecimalSymbol other(comma ? L"." : L",");
        // Only the announcement makes the program read them again.
        EXPECT_EQ(common::FormatSettings.DecimalSeparator, before);
        SendMessageW(form.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(common::FormatSettings.DecimalSeparator, comma ? U'.' : U',');
        EXPECT_EQ(common::FloatToStr(0.001), comma ? "0.001" : "0,001");
    }
    SendMessageW(form.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(common::FormatSettings.DecimalSeparator, before);
}

}  // namespace
