// Timer1 inside the program's own message loop (TApplication::Run): the loop
// waits on the timer itself and runs each tick from there, without a
// message; while another loop runs inside it (a box, moving the window), the
// timer's thread posts the ticks as messages, which that loop dispatches.
// The timer's rules outside Run are tested with the window (window_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/application.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

double Seconds()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Counts the messages of one kind that any loop of this thread takes from
// the queue, while it lives.
class TakenMessages {
public:
    explicit TakenMessages(UINT message) : message_(message)
    {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, Seen, nullptr, GetCurrentThreadId());
    }
    ~TakenMessages()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    TakenMessages(const TakenMessages&) = delete;
    TakenMessages& operator=(const TakenMessages&) = delete;

    bool hooked() const { return hook_ != nullptr; }
    int count() const { return count_; }

private:
    static LRESULT CALLBACK Seen(int code, WPARAM removed, LPARAM msg)
    {
        if (code == HC_ACTION && removed == PM_REMOVE && current_ &&
            reinterpret_cast<const MSG*>(msg)->message == current_->message_)
            ++current_->count_;
        return CallNextHookEx(nullptr, code, removed, msg);
    }

    // A hook procedure has no context of its own.
    static inline TakenMessages* current_ = nullptr;
    UINT message_;
    HHOOK hook_ = nullptr;
    int count_ = 0;
};

// Ends the program's loop, and first any of Windows' own loops it is caught in.
void CALLBACK QuitLoop(HWND, UINT, UINT_PTR, DWORD)
{
    EndMenu();
    if (const HWND moving = GetCapture())
        PostMessageW(moving, WM_KEYDOWN, VK_ESCAPE, 0);
    PostQuitMessage(7);
}

// Whether a WM_APP posted to the window waits in the queue (the ticks post
// one each to see that the loop takes it before the next tick).
bool PostedMessageQueued(HWND window)
{
    MSG queued;
    return PeekMessageW(&queued, window, WM_APP, WM_APP, PM_NOREMOVE);
}

class ProgramLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form.handle(); }));
        ASSERT_TRUE(tickMessages.hooked());
    }

    // Runs the program's loop until a tick handler ends it; false when it
    // has not ended within 10 s (the quit then comes from a timer of the
    // test's own, every 10 s, so that a failing test does not hang).
    bool RunUntilQuit()
    {
        const UINT_PTR guard = SetTimer(nullptr, 0, 10'000, QuitLoop);
        const int code = application.Run(form);
        KillTimer(nullptr, guard);
        return code == 0;
    }

    ui::TApplication application;
    measure::State state;
    ui::TForm1 form{state};
    TakenMessages tickMessages{ui::TTimer::kTickMessage};
};

// In the program's loop the ticks come without a tick message, each a whole
// interval after the previous one ended, and none while another runs; what
// a tick posts is taken before the next tick.
TEST_F(ProgramLoop, TakesTheTicksItselfAWholeIntervalApart)
{
    std::vector<double> starts, ends;
    int depth = 0;
    int deepest = 0;
    int stillQueued = 0;  // ticks that found the previous tick's message in the queue
    form.Timer1->OnTimer = [&] {
        deepest = std::max(deepest, ++depth);
        stillQueued += PostedMessageQueued(form.handle()) ? 1 : 0;
        PostMessageW(form.handle(), WM_APP, 0, 0);
        starts.push_back(Seconds());
        if (starts.size() == 20)
            PostQuitMessage(0);
        ends.push_back(Seconds());
        --depth;
    };
    const double on = Seconds();
    form.setTimerEnabled(true);
    ASSERT_TRUE(RunUntilQuit());
    form.setTimerEnabled(false);

    ASSERT_EQ(starts.size(), 20u);
    EXPECT_EQ(tickMessages.count(), 0);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(stillQueued, 0);
    EXPECT_GE(starts[0] - on, 0.009999);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - ends[i - 1], 0.009999) << "tick " << i;
}

// A tick that switches the timer off and on again early and then runs past
// the interval that started: the next expiry has passed before the loop
// waits again, and what the tick posted is still taken before the next tick.
TEST_F(ProgramLoop, TakesWhatATickPostedBeforeAnOverdueTick)
{
    int ticks = 0;
    int stillQueued = 0;  // ticks that found the previous tick's message in the queue
    form.Timer1->OnTimer = [&] {
        stillQueued += PostedMessageQueued(form.handle()) ? 1 : 0;
        if (++ticks == 5) {
            PostQuitMessage(0);
            return;
        }
        form.setTimerEnabled(false);
        form.setTimerEnabled(true);
        PostMessageW(form.handle(), WM_APP, 0, 0);
        Sleep(15);
    };
    form.setTimerEnabled(true);
    ASSERT_TRUE(RunUntilQuit());
    form.setTimerEnabled(false);

    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(stillQueued, 0);
}

// A box opened by a click inside the program's loop runs a loop of its own:
// the ticks go on there, as messages, and after it in the program's loop
// again, without messages.
TEST_F(ProgramLoop, TicksGoOnWhileABoxRunsItsOwnLoop)
{
    int ticks = 0;
    int inBox = -1;             // ticks while the box was open
    int messagesAfterBox = -1;  // tick messages taken until the box closed
    int ticksAfterBox = 0;
    ui::TButton& button = *form.Nullen_[0];
    button.OnClick = [&] {
        const int before = ticks;
        {
            win32test::BoxCloser boxes({}, [&] { return ticks >= before + 3; });
            form.showErrorMessage("Box");
        }
        inBox = ticks - before;
        messagesAfterBox = tickMessages.count();
    };
    form.Timer1->OnTimer = [&] {
        ++ticks;
        if (ticks == 2)
            PostMessageW(form.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.handle()), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button.handle()));
        if (inBox >= 0 && ++ticksAfterBox == 5)
            PostQuitMessage(0);
    };
    form.setTimerEnabled(true);
    ASSERT_TRUE(RunUntilQuit());
    form.setTimerEnabled(false);

    EXPECT_GE(inBox, 3);
    EXPECT_GE(messagesAfterBox, 3);
    EXPECT_EQ(ticksAfterBox, 5);
    // At most one that the thread posted as the box closed, before the
    // program's loop took the timer back.
    EXPECT_LE(tickMessages.count() - messagesAfterBox, 1) << "tick messages after the box";
}

// Loops that Windows runs inside the program's: started and ended by what
// the operator does (posted here as the keys and clicks would be).
struct WindowsLoop {
    const char* name;
    void (*start)(ui::TForm1& form);
    void (*end)(ui::TForm1& form);
};

void PostKey(ui::TForm1& form, UINT key, int presses)
{
    for (int i = 0; i < presses; ++i)
        PostMessageW(form.handle(), WM_KEYDOWN, key, 0);
}

// A point of the restored window's title bar, on the screen.
POINT OnTitleBar(ui::TForm1& form)
{
    RECT r;
    GetWindowRect(form.handle(), &r);
    return {(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

// The left button pressed on `hit` at `at` and, to end it, released far away.
void PressOn(ui::TForm1& form, WPARAM hit, POINT at)
{
    ShowWindow(form.handle(), SW_RESTORE);
    PostMessageW(form.handle(), WM_NCLBUTTONDOWN, hit, MAKELPARAM(at.x, at.y));
}

void ReleaseFarAway(ui::TForm1& form)
{
    PostMessageW(form.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 900));
    PostMessageW(form.handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 900));
}

const WindowsLoop kWindowsLoops[] = {
    // Alt+Space, "Verschieben": a maximised window does not move.
    {"move",
     [](ui::TForm1& form) {
         ShowWindow(form.handle(), SW_RESTORE);
         PostMessageW(form.handle(), WM_SYSCOMMAND, SC_MOVE, 0);
     },
     [](ui::TForm1& form) { PostKey(form, VK_RETURN, 1); }},
    // Alt+Space: the window's menu.
    {"window menu", [](ui::TForm1& form) { PostMessageW(form.handle(), WM_SYSCOMMAND, SC_KEYMENU, ' '); },
     [](ui::TForm1& form) { PostKey(form, VK_ESCAPE, 2); }},
    // A right click in a period-length edit: its context menu.
    {"edit's context menu",
     [](ui::TForm1& form) {
         const HWND edit = form.Periodenlaenge[0]->handle();
         ShowWindow(GetParent(edit), SW_SHOW);
         const POINT at = win32test::CentreOnScreen(edit);
         PostMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(at.x, at.y));
     },
     [](ui::TForm1& form) { PostKey(form, VK_ESCAPE, 1); }},
    // The title bar held down.
    {"title bar held", [](ui::TForm1& form) { PressOn(form, HTCAPTION, OnTitleBar(form)); }, ReleaseFarAway},
};

void PrintTo(const WindowsLoop& loop, std::ostream* out) { *out << loop.name; }

class InWindowsLoop : public ProgramLoop, public ::testing::WithParamInterface<WindowsLoop> {};

// The ticks go on inside the loop, as messages, and after it in the
// program's loop. Which of the two waits is told by the timer itself at each
// tick: how long Windows' loop takes to see the end key is its own affair.
TEST_P(InWindowsLoop, TicksGoOn)
{
    int ticks = 0;
    int inLoop = 0;
    int ticksAfter = 0;
    int messagesAfter = -1;  // once the program's loop had the timer again
    bool ended = false;
    form.Timer1->OnTimer = [&] {
        ++ticks;
        if (ticks == 2) {
            GetParam().start(form);
        } else if (!ended && form.Timer1->threadWaits() && ++inLoop == 3) {
            GetParam().end(form);
            ended = true;
        } else if (ended && !form.Timer1->threadWaits() && ++ticksAfter == 2) {
            messagesAfter = tickMessages.count();
        } else if (ticksAfter == 5) {
            PostQuitMessage(0);
        }
    };
    form.setTimerEnabled(true);
    ASSERT_TRUE(RunUntilQuit());
    form.setTimerEnabled(false);

    EXPECT_EQ(inLoop, 3);
    EXPECT_EQ(ticksAfter, 5);
    // The loop's ticks came as messages; once the program's loop had the
    // timer again (and had taken the one message the thread may have posted
    // as the loop ended), none.
    EXPECT_GE(messagesAfter, 3);
    EXPECT_EQ(tickMessages.count(), messagesAfter);
}

INSTANTIATE_TEST_SUITE_P(Loops, InWindowsLoop, ::testing::ValuesIn(kWindowsLoops), [](const auto& loop) {
    std::string name;
    for (const char* c = loop.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
});

}  // namespace
