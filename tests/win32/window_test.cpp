// What only the Win32 window has, beside the window suite (tests/window): the
// window opening maximised, the faces Windows really draws with, the stack of
// a label beneath the buttons, Timer1's ticks in the message queue, and the
// regional settings announced by WM_SETTINGCHANGE.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/application.h"
#include "ui/win32/form1.h"
#include "ui/win32/scaling.h"

namespace {

using win32test::WaitFor;

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form.handle(); }));
    }

    measure::State state;
    ui::TForm1 form{state};
};

TEST_F(Win32Window, OpensMaximised)
{
    EXPECT_TRUE(IsZoomed(form.handle()));
    RECT client;
    GetClientRect(form.handle(), &client);
    EXPECT_GE(client.right, 953);
}

// The windows of this thread that were sent `message` while it lives, with
// the message's wParam, in order.
class SentMessages {
public:
    explicit SentMessages(UINT message)
        : message_(message), hook_(SetWindowsHookExW(WH_CALLWNDPROC, Seen, nullptr, GetCurrentThreadId()))
    {
        current_ = this;
    }
    ~SentMessages()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    SentMessages(const SentMessages&) = delete;
    SentMessages& operator=(const SentMessages&) = delete;

    bool contains(HWND hwnd, WPARAM wParam) const
    {
        return std::find(seen.begin(), seen.end(), std::pair{hwnd, wParam}) != seen.end();
    }

    std::vector<std::pair<HWND, WPARAM>> seen;

private:
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && current_ && message->message == current_->message_)
            current_->seen.emplace_back(message->hwnd, message->wParam);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline SentMessages* current_ = nullptr;
    UINT message_;
    HHOOK hook_;
};

// A window started or used by mouse hides its controls' focus rectangles
// until the keyboard is used; IsDialogMessage would show them on Tab, but
// the window handles Tab itself, and so asks for them itself, of the window
// as a whole. (Wine keeps no UI state, WM_QUERYUISTATE answers 0 there
// whatever was asked, so the request is what can be seen here.)
TEST_F(Win32Window, TabShowsTheFocusCues)
{
    const SentMessages requests(WM_CHANGEUISTATE);
    win32test::ClickAt(win32test::CentreOnScreen(form.Nullen_[2]->handle()));
    EXPECT_TRUE(requests.seen.empty()) << "a click is no keyboard use";
    win32test::PressKey(VK_TAB, true);
    ASSERT_NE(GetFocus(), form.Nullen_[2]->handle());
    EXPECT_TRUE(requests.contains(form.handle(), MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)))
        << "Tab asks for no focus rectangles";
}

// The system's colours replaced while it lives (SetSysColors, which tells
// every top-level window of the change), and put back after.
class SystemColours {
public:
    SystemColours(std::vector<int> elements, std::vector<COLORREF> colours) : elements_(std::move(elements))
    {
        for (const int e : elements_)
            old_.push_back(GetSysColor(e));
        set(colours);
    }
    ~SystemColours() { set(old_); }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

private:
    void set(const std::vector<COLORREF>& colours)
    {
        SetSysColors(static_cast<int>(elements_.size()), elements_.data(), colours.data());
    }
    std::vector<int> elements_;
    std::vector<COLORREF> old_;
};

// Pixels of `colour` on the screen inside the window's area.
int PixelsOf(HWND hwnd, COLORREF colour)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    const HDC screen = GetDC(nullptr);
    int count = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            count += GetPixel(screen, x, y) == colour;
    ReleaseDC(nullptr, screen);
    return count;
}

// A switch to a high-contrast scheme while the readout runs (light text on
// a black face): the texts without a colour of their own and the panels
// without one follow it; the values keep the red the window gives them.
// Windows tells the top-level windows only; the buttons and edits learn it
// from the window.
TEST_F(Win32Window, OtherSystemColoursReachTheTextsAndFaces)
{
    const COLORREF face = RGB(0, 0, 0), text = RGB(255, 255, 0);
    const SentMessages told(WM_SYSCOLORCHANGE);
    const SystemColours highContrast({COLOR_BTNFACE, COLOR_WINDOWTEXT}, {face, text});
    win32test::Pump(200);
    for (const HWND control : {form.Nullen_[0]->handle(), form.Periodenlaenge[7]->handle()})
        EXPECT_TRUE(told.contains(control, 0)) << win32test::Text(control);
    for (ui::TLabel* label : {form.Label12, form.Inkrementwert_label, form.USB_DEVICE}) {
        SCOPED_TRACE(label->name());
        EXPECT_EQ(label->textColour(), text);
        EXPECT_GT(PixelsOf(label->handle(), text), 0);
    }
    EXPECT_GT(PixelsOf(form.Anzeige[0]->handle(), RGB(255, 0, 0)), 0);
    for (ui::TPanel* panel : {form.Panel12, form.Panel1}) {
        SCOPED_TRACE(panel->name());
        EXPECT_EQ(panel->colour(), face);
        RECT r;
        GetWindowRect(panel->handle(), &r);
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetPixel(screen, r.left + 3, r.bottom - 4), face);
        ReleaseDC(nullptr, screen);
    }
}

// Another visual style: the window and its controls draw themselves anew.
TEST_F(Win32Window, AThemeChangeDrawsTheWindowAnew)
{
    win32test::Pump(100);
    const win32test::RedrawCounter redraws(form.handle());
    SendMessageW(form.handle(), WM_THEMECHANGED, 0, 0);
    win32test::Pump(100);
    EXPECT_GT(redraws.count(), 0);
}

// The restored window's frame is made for the dpi of its screen, which
// may be another than the system's (a second screen of another scaling):
// its title bar and edges as wide as they are there, at least a title bar
// of that dpi, and more at every step up.
TEST_F(Win32Window, TheRestoredFrameIsThatOfItsScreensDpi)
{
    const auto nonClientHeight = [](int dpi) {
        const RECT frame = ui::FrameForClient(400, 300, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, dpi);
        return static_cast<int>(frame.bottom - frame.top) - 300;
    };
    int below = nonClientHeight(96);
    for (const int dpi : {120, 144, 168, 192}) {
        const int here = nonClientHeight(dpi);
        EXPECT_GT(here, below) << dpi << " dpi";
        EXPECT_GT(here, GetSystemMetricsForDpi(SM_CYCAPTION, static_cast<UINT>(dpi))) << dpi << " dpi";
        below = here;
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

// Drawn in Tahoma itself; Arial, where a system has none (wine), in its
// metric-compatible stand-in.
TEST_F(Win32Window, FontsAreDrawnInTheirOwnFaceOrItsStandIn)
{
    EXPECT_EQ(RealisedFace(form.Periodenlaenge[0]->handle()), L"Tahoma");
    EXPECT_EQ(RealisedFace(form.Label12->handle()), L"Tahoma");
    const std::wstring arial = RealisedFace(form.Anzeige[0]->handle());
    EXPECT_TRUE(arial == L"Arial" || arial == L"Liberation Sans") << common::Utf8(arial);
}

// The labels are Windows' own static controls (their class takes STATIC's
// window procedure), each with a device context of its own: a value label
// repaints on every tick, and a DC from the system's cache would first have
// to work out again where the label may draw.
TEST_F(Win32Window, LabelsAreStaticControlsWithADeviceContextOfTheirOwn)
{
    WNDCLASSEXW staticClass{};
    staticClass.cbSize = sizeof staticClass;
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"STATIC", &staticClass));
    int labels = 0;
    for (const ui::Control& row : ui::Form1Controls()) {
        if (row.kind != ui::Kind::Label)
            continue;
        ++labels;
        const HWND label = form.control(row.name)->handle();
        EXPECT_EQ(GetClassLongPtrW(label, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(staticClass.lpfnWndProc))
            << row.name;
        EXPECT_TRUE(GetClassLongPtrW(label, GCL_STYLE) & CS_OWNDC) << row.name;
    }
    EXPECT_EQ(labels, 16);
}

// ---------------------------------------------------------------- labels beneath

// A value label grown over the buttons of its row lies beneath them in the
// stack of the window's children (what it looks like and where the click
// goes: the window suite).
TEST_F(Win32Window, AWideLabelLiesBeneathTheButtonsOfItsRow)
{
    form.setValueFontSize(1, 30);
    form.setValueCaption(1, "123456789012345680.000");
    RECT label, button, overlap;
    GetWindowRect(form.Anzeige[1]->handle(), &label);
    GetWindowRect(form.Nullen_[1]->handle(), &button);
    ASSERT_TRUE(IntersectRect(&overlap, &label, &button)) << "the value must reach the button";
    // GW_HWNDNEXT goes from the top down.
    bool buttonFirst = false;
    for (HWND w = GetWindow(form.handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == form.Anzeige[1]->handle())
            break;
        buttonFirst |= w == form.Nullen_[1]->handle();
    }
    EXPECT_TRUE(buttonFirst) << "the label lies above the button";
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
    state.FormatSettings = common::GetFormatSettings();
    const char32_t before = state.FormatSettings.DecimalSeparator;
    const bool comma = before == U',';
    {
        DecimalSymbol other(comma ? L"." : L",");
        // Only the announcement makes the program read them again.
        EXPECT_EQ(state.FormatSettings.DecimalSeparator, before);
        SendMessageW(form.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(state.FormatSettings.DecimalSeparator, comma ? U'.' : U',');
        EXPECT_EQ(common::FloatToStr(0.001, state.FormatSettings), comma ? "0.001" : "0,001");
    }
    SendMessageW(form.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(state.FormatSettings.DecimalSeparator, before);
}

}  // namespace
