// Helpers for the window tests of the Win32 front end: the message loop, the
// operator's keyboard and mouse (real input through SendInput, so Windows
// decides which control gets it), the modal boxes the program opens, and
// what Windows does to the window's controls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/application.h"
#include "ui/win32/form1.h"
#include "common/wide_text.h"

namespace win32test {

// Handles messages as the program's loop does until pred holds or
// timeoutMs passes; returns pred(). With `quit`, the quit message that would
// end the program's loop sets it and goes no further.
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000, bool* quit = nullptr)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (quit && msg.message == WM_QUIT)
                *quit = true;
            else
                ui::TApplication::Handle(msg);
        }
        if (pred())
            return true;
        if (GetTickCount64() >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Handles messages for a while.
inline void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline std::string Text(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return common::Utf8(text);
}

inline std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The control's place in its parent's client area.
inline RECT PlaceInParent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline POINT CentreOnScreen(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The font a control draws with: its face, character height and weight.
struct FontSeen {
    std::wstring face;
    int height;
    bool bold;
};

inline FontSeen FontOf(HWND hwnd)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return {lf.lfFaceName, lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, lf.lfWeight >= FW_BOLD};
}

// Activates another window and then `window` again, as an operator who
// switches to another program and back. Returns whether both activations
// took place.
inline bool SwitchAwayAndBack(HWND window)
{
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    const bool away = WaitFor([&] { return GetForegroundWindow() == other; });
    SetForegroundWindow(window);
    const bool back = WaitFor([&] { return GetForegroundWindow() == window; });
    DestroyWindow(other);
    return away && back;
}

// Closes the window as the operator's close button does; returns whether
// it is gone. The quit message that ends the program's loop is taken out
// again, since the tests go on.
inline bool CloseWindow(HWND window)
{
    SendMessageW(window, WM_CLOSE, 0, 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return !IsWindow(window);
}

// ---------------------------------------------------------------- input

inline void SendKey(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

// Presses and releases a key, with Shift held if asked, and lets the window
// handle it.
inline void PressKey(WORD vk, bool shift = false)
{
    if (shift)
        SendKey(VK_SHIFT, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (shift)
        SendKey(VK_SHIFT, true);
    Pump(30);
}

// Sends text, character by character, as the keyboard would.
inline void SendText(const std::wstring& text)
{
    for (wchar_t c : text) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof in[0]);
    }
}

// Types text and lets the window handle it.
inline void TypeText(const std::wstring& text)
{
    SendText(text);
    Pump(30);
}

inline void SendMouseMove(POINT screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>(screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>(screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

inline void MoveMouseTo(POINT screen)
{
    SendMouseMove(screen);
    Pump(20);
}

// A click of the left button where the pointer is: whatever window Windows
// finds there gets it.
inline void SendClick()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof in[0]);
}

// The pointer put at `screen` and clicked there, and the click handled.
inline void ClickAt(POINT screen)
{
    MoveMouseTo(screen);
    SendClick();
    Pump(30);
}

struct WindowSearch {
    const wchar_t* windowClass;
    HWND found;
};

inline BOOL CALLBACK SearchVisible(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    if (IsWindowVisible(hwnd) && ClassOf(hwnd) == search->windowClass) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of this thread of the given class, or nullptr.
inline HWND VisibleWindowOfClass(const wchar_t* windowClass)
{
    WindowSearch search{windowClass, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), SearchVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// ---------------------------------------------------------------- hints

// The tool tip showing now in this thread, and its text; empty if none.
inline std::string VisibleHint()
{
    const HWND tip = VisibleWindowOfClass(TOOLTIPS_CLASSW);
    if (!tip)
        return {};
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
        return {};
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return common::Utf8(text);
}

// ---------------------------------------------------------------- boxes

struct SeenBox {
    std::string title;
    std::string text;
    bool errorIcon = false;
    std::vector<std::string> buttons;
    HWND owner = nullptr;        // the window the box is modal to, if any
    bool foreground = false;     // the foreground window when it was seen
    bool answeredByKey = false;  // the key of Answer::Enter or Escape closed it
};

// How a BoxCloser answers a box: its OK button clicked, or a key pressed as
// the operator would, which reaches the box only when it is in front and
// has the keyboard.
enum class Answer { Button, Enter, Escape };

// While it lives, every message box this thread opens is recorded and
// answered shortly after, from inside the box's own loop; `whileOpen`, if
// given, runs there first, as anything else the operator or Windows might do
// while the box is open. A box answered by a key is recorded once it is in
// front (or after two seconds); when the key has not closed it two seconds
// later, the button does, so that a test never hangs in the box's loop.
// With `closeWhen` the box stays open, its own loop running, until that
// holds (5 s at most), and is then closed with its OK button.
class BoxCloser {
public:
    explicit BoxCloser(std::function<void()> whileOpen = {}, Answer answer = Answer::Button)
        : whileOpen_(std::move(whileOpen)), answer_(answer)
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 5, Tick);
    }
    BoxCloser(std::function<void()> whileOpen, std::function<bool()> closeWhen) : BoxCloser(std::move(whileOpen))
    {
        closeWhen_ = std::move(closeWhen);
    }
    ~BoxCloser()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    const std::vector<SeenBox>& seen() const { return seen_; }
    std::size_t count() const { return seen_.size(); }
    // A key has been pressed and the box has not yet gone.
    bool answering() const { return pressed_ != nullptr; }

private:
    static constexpr ULONGLONG kPatienceMs = 2000;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (current_ && !current_->busy_)
            current_->closeOpenBox();
    }

    static void PressOk(HWND box)
    {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    }

    // After a key press: whether the box has gone by it, or is given up on.
    void followKey()
    {
        if (!IsWindow(pressed_) || !IsWindowVisible(pressed_)) {
            seen_.back().answeredByKey = true;
            pressed_ = nullptr;
        } else if (GetTickCount64() - since_ > kPatienceMs) {
            PressOk(pressed_);
            pressed_ = nullptr;
        }
    }

    void closeOpenBox()
    {
        if (pressed_) {
            followKey();
            return;
        }
        const HWND box = VisibleWindowOfClass(L"#32770");
        if (!box)
            return;
        if (box != waiting_) {
            waiting_ = box;
            since_ = GetTickCount64();
        }
        if (closeWhen_ && !closeWhen_() && GetTickCount64() < since_ + 5000)
            return;
        const bool foreground = GetForegroundWindow() == box;
        if (answer_ != Answer::Button && !foreground && GetTickCount64() - since_ <= kPatienceMs)
            return;
        busy_ = true;
        SeenBox seen;
        seen.title = Text(box);
        seen.owner = GetWindow(box, GW_OWNER);
        seen.foreground = foreground;
        const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::wstring cls = ClassOf(child);
            if (_wcsicmp(cls.c_str(), L"Button") == 0) {
                seen.buttons.push_back(Text(child));
            } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
                if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    seen.errorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == errorIcon;
                else if (!Text(child).empty())
                    seen.text = Text(child);
            }
        }
        seen_.push_back(seen);
        if (whileOpen_)
            whileOpen_();
        if (answer_ == Answer::Button) {
            PressOk(box);
        } else {
            const WORD key = answer_ == Answer::Enter ? VK_RETURN : VK_ESCAPE;
            SendKey(key, false);
            SendKey(key, true);
            pressed_ = box;
            since_ = GetTickCount64();
        }
        busy_ = false;
    }

    static inline BoxCloser* current_ = nullptr;
    std::function<void()> whileOpen_;
    Answer answer_;
    std::function<bool()> closeWhen_;
    UINT_PTR timer_ = 0;
    bool busy_ = false;
    HWND waiting_ = nullptr;  // the box seen, maybe not yet in front
    HWND pressed_ = nullptr;  // the box a key was pressed for
    ULONGLONG since_ = 0;
    std::vector<SeenBox> seen_;
};

// ---------------------------------------------------------------- repaints

// Counts what makes a control of `form` draw itself anew: WM_PAINT taken
// from the queue, and the messages by which a caption, font, enabled state,
// visibility or place is set (some controls draw at once on those).
class RedrawCounter {
public:
    explicit RedrawCounter(HWND form) : form_(form)
    {
        current_ = this;
        posted_ = SetWindowsHookExW(WH_GETMESSAGE, Posted, nullptr, GetCurrentThreadId());
        sent_ = SetWindowsHookExW(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId());
    }
    ~RedrawCounter()
    {
        UnhookWindowsHookEx(posted_);
        UnhookWindowsHookEx(sent_);
        current_ = nullptr;
    }
    RedrawCounter(const RedrawCounter&) = delete;
    RedrawCounter& operator=(const RedrawCounter&) = delete;

    int count() const { return count_; }

private:
    bool ours(HWND hwnd) const { return hwnd == form_ || IsChild(form_, hwnd); }

    static LRESULT CALLBACK Posted(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_PAINT && current_->ours(msg->hwnd))
            ++current_->count_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && current_->ours(msg->hwnd)) {
            switch (msg->message) {
            case WM_SETTEXT:
            case WM_SETFONT:
            case WM_ENABLE:
            case WM_SHOWWINDOW:
            case WM_WINDOWPOSCHANGED:
                ++current_->count_;
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline RedrawCounter* current_ = nullptr;
    HWND form_;
    HHOOK posted_ = nullptr;
    HHOOK sent_ = nullptr;
    int count_ = 0;
};

}  // namespace win32test
