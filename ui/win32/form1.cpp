#include "ui/win32/form1.h"

#include <cwchar>

#include "common/numbers.h"
#include "common/wide_text.h"
#include "measure/measure.h"
#include "ui/description/icon.h"
#include "ui/win32/error_box.h"
#include "ui/win32/scaling.h"

namespace ui {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The window's procedure until TForm1 has its window (which comes back
// from CreateWindowExW after WM_NCCREATE and WM_CREATE).
LRESULT CALLBACK CreationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        ScaleFrameWithItsScreen(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

ATOM FormClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CreationProc;  // replaced per window once it is made
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"TForm1";
        return RegisterClassExW(&wc);
    }();
    return atom;
}

// The icon from its pixels: a 32-bit colour bitmap and an all-opaque mask.
HICON MakeIcon()
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kIconSize;
    info.bmiHeader.biHeight = -kIconSize;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (const measure::Colour& c : WindowIconPixels())
        *out++ = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    const std::array<std::uint8_t, kIconSize * kIconSize / 8> opaque{};
    const HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, opaque.data());
    ICONINFO icon{TRUE, 0, 0, mask, colour};
    const HICON made = CreateIconIndirect(&icon);
    DeleteObject(mask);
    DeleteObject(colour);
    return made;
}

bool IsEdit(HWND hwnd)
{
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return _wcsicmp(name, L"Edit") == 0;
}

}  // namespace

TForm1::TForm1(measure::State& state)
    : dispatch_([this](const std::exception_ptr& failure) {
          ShowException(failure, {hwnd_, Timer1.get()});
      }),
      handlers_(state, *this, dispatch_)
{
    const Window& window = Form1Window();
    hwnd_ = CreateWindowExW(0, MAKEINTATOM(FormClass()), common::Wide(window.title).c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    // The restored window's client area at the dpi of the screen it opened on.
    fonts_.setDpi(DpiOf(hwnd_));
    const RECT frame = FrameForClient(Scaled(window.clientWidth, fonts_.dpi()),
                                      Scaled(window.clientHeight, fonts_.dpi()), kStyle, 0, fonts_.dpi());
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(window.font)), FALSE);
    icon_ = MakeIcon();
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    hints_.create(hwnd_, window.hintDelayMs, window.hintDurationMs);
    hints_.setFont(fonts_.hintFont());
    createChildren("", hwnd_);
    for (const Control* c : TabChain())
        tabPath_.push_back(control(c->name)->handle());

    Timer1 = std::make_unique<TTimer>(hwnd_, window.timerIntervalMs, dispatch_);
    BindControlEvents(*this, handlers_);
}

TForm1::~TForm1()
{
    if (IsWindow(hwnd_)) {
        // Gone without a close: no quit message for whoever runs the loop.
        closed_ = false;
        DestroyWindow(hwnd_);
    }
    if (icon_)
        DestroyIcon(icon_);
}

TForm1* TForm1::Of(HWND hwnd)
{
    const HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    if (!root || GetClassLongPtrW(root, GCW_ATOM) != FormClass())
        return nullptr;
    return reinterpret_cast<TForm1*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

void TForm1::show()
{
    ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
}

void TForm1::showMinimised()
{
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(hwnd_, &place);
    place.flags |= WPF_RESTORETOMAXIMIZED;
    place.showCmd = SW_SHOWMINNOACTIVE;
    SetWindowPlacement(hwnd_, &place);
}

// Parents before their children; among siblings the labels last, and then
// put at the bottom of the stack.
void TForm1::createChildren(const std::string& parentName, HWND parent)
{
    for (const Control* c : ChildrenInTabOrder(parentName)) {
        std::unique_ptr<TControl> made;
        switch (c->kind) {
        case Kind::Label:
            made = std::make_unique<TLabel>(parent, *c, fonts_, hints_);
            break;
        case Kind::Button:
            made = std::make_unique<TButton>(parent, *c, fonts_, dispatch_);
            break;
        case Kind::Edit:
            made = std::make_unique<TEdit>(parent, *c, fonts_, dispatch_);
            break;
        case Kind::Panel:
            made = std::make_unique<TPanel>(parent, *c, fonts_);
            break;
        }
        if (c->showHint && c->kind != Kind::Label)
            hints_.addControl(made->handle(), common::Wide(c->hint));
        TControl* control = made.get();
        controls_.push_back(std::move(made));
        Keep(*this, *c, control);
        if (c->kind == Kind::Panel)
            createChildren(c->name, control->handle());
    }
    for (const Control* c : ChildrenInTabOrder(parentName))
        if (c->kind == Kind::Label)
            static_cast<TLabel*>(this->control(c->name))->lower();
}

void TForm1::rescale(int dpi, const RECT& suggested)
{
    fonts_.setDpi(dpi);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(Form1Window().font)), FALSE);
    hints_.setFont(fonts_.hintFont());
    // Parents first (the controls are kept in the order they were made).
    for (const auto& c : controls_)
        c->place(fonts_);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    fonts_.dropRetired();
    repaintAll();
}

void TForm1::repaintAll()
{
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

TControl* TForm1::control(std::string_view name) const
{
    for (const auto& c : controls_)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- focus

bool TForm1::preTranslate(const MSG& msg)
{
    hints_.relay(msg);
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) < 0)
        return false;
    showFocusCues();
    focusNext(GetKeyState(VK_SHIFT) < 0);
    return true;
}

// The operator moves through the window by keyboard: the focused control
// shows its focus rectangle from now on. A window started or used by mouse
// has them hidden, and IsDialogMessage, which would show them, does not see
// this window's keys.
void TForm1::showFocusCues() { SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0); }

// Disabled buttons and the edits of a hidden panel are skipped; an edit
// entered this way has its whole text selected.
void TForm1::focusNext(bool backwards)
{
    const int n = static_cast<int>(tabPath_.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (tabPath_[static_cast<std::size_t>(i)] == GetFocus())
            at = i;
    if (at < 0 && backwards)
        at = n;
    for (int step = 1; step <= n; ++step) {
        const int i = ((backwards ? at - step : at + step) % n + n) % n;
        const HWND next = tabPath_[static_cast<std::size_t>(i)];
        if (IsWindowEnabled(next) && IsWindowVisible(next)) {
            SetFocus(next);
            if (IsEdit(next))
                SendMessageW(next, EM_SETSEL, 0, -1);
            return;
        }
    }
}

// ---------------------------------------------------------------- messages

LRESULT CALLBACK TForm1::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through Windows' own frames.
        form->dispatch_.show(std::current_exception());
        return 0;
    }
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Another window takes the focus; it comes back here, to the
            // same control, when this window is active again.
            const HWND focus = GetFocus();
            focusBeforeDeactivation_ = IsChild(hwnd_, focus) ? focus : nullptr;
        } else {
            activated(HIWORD(wParam) != 0);
        }
        return 0;
    case WM_SIZE:
        // Restored after a minimised start: Windows may have activated the
        // window while it was still minimised (a click on its taskbar
        // button), and then no activation follows the restore.
        if (wParam != SIZE_MINIMIZED && !activated_ && GetActiveWindow() == hwnd_)
            activated(false);
        break;
    case WM_COMMAND:
        if (TControl* c = TControl::Of(reinterpret_cast<HWND>(lParam)))
            c->command(HIWORD(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        if (TControl* c = TControl::Of(reinterpret_cast<HWND>(lParam)))
            if (const HBRUSH brush = c->colours(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        break;
    case TTimer::kTickMessage:
        Timer1->expired();
        return 0;
    // Windows' own loops while the window is moved or sized, or its menu is
    // open: the timer's ticks come as messages meanwhile.
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        Timer1->otherLoopEntered();
        break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        Timer1->otherLoopLeft();
        break;
    // A press on the title bar or on a caption button, and the window's
    // commands (move, size, its menu from the keyboard): Windows may run a
    // loop of its own inside DefWindowProc before any of the messages above,
    // as long as it waits to see whether the press becomes a drag, or as
    // long as a caption button is held.
    case WM_NCLBUTTONDOWN:
    case WM_SYSCOMMAND: {
        const TTimer::OtherLoop windowsLoop(Timer1.get());
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    // The session ends (shut-down, log-off, an update's restart): the
    // readout closes as its close button closes it, with one USBClose; the
    // process ends once this message has been answered.
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam)
            close();
        return 0;
    case WM_DPICHANGED:
        // Moved to a screen of another scaling, or the scaling changed:
        // fonts and places anew, in the rectangle Windows suggests.
        rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SYSCOLORCHANGE:
        // Other system colours (a high-contrast theme, say): Windows tells
        // the top-level windows only (the hints' tool tip is one); the
        // buttons and edits learn it from here. Each control takes the new
        // colours when it paints, which it does anew now.
        for (const auto& c : controls_)
            SendMessageW(c->handle(), WM_SYSCOLORCHANGE, wParam, lParam);
        repaintAll();
        return 0;
    case WM_THEMECHANGED:
        // Another visual style, or none: every control draws itself anew.
        repaintAll();
        break;
    case WM_SETTINGCHANGE:
        // The user changed the regional settings: the number texts follow.
        if (lParam && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0)
            handlers_.FormatSettingsChanged();
        break;
    case WM_CLOSE:
        close();
        return 0;
    case WM_DESTROY:
        if (closed_)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The first activation sets the program up; later ones change nothing but
// give the focus back.
void TForm1::activated(bool minimised)
{
    if (minimised)
        return;
    const HWND back = focusBeforeDeactivation_;
    focusBeforeDeactivation_ = nullptr;
    if (back && IsWindow(back) && IsWindowEnabled(back) && IsWindowVisible(back))
        SetFocus(back);
    else if (!activated_)
        focusNext(false);
    else if (!IsChild(hwnd_, GetFocus()))
        SetFocus(hwnd_);
    if (!activated_) {
        activated_ = true;
        if (OnActivate)
            dispatch_([this] { handlers_.turns().run(OnActivate); });
    }
}

// The close runs as a turn (CloseTurn), which ends the window when it has
// run; until then the window stays.
void TForm1::close()
{
    CloseTurn(*this, handlers_.turns(), [this] {
        closed_ = true;
        DestroyWindow(hwnd_);
    });
}

void TForm1::showErrorMessage(const std::string& text) { ShowErrorMessage(text, {hwnd_, Timer1.get()}); }

}  // namespace ui
