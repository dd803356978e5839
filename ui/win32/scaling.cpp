/*
 * Turns sizes given at 96 dpi into pixels of a real screen, and asks Windows for the dpi, window
 * frame and hint font that go with them. Calls that older Windows lack are looked up by name at
 * run time, each with a fallback when the lookup or the call fails. Nothing is cached, so a caller
 * passes the new dpi after a change.
 */
#include "ui/win32/scaling.h"

namespace ui {

namespace {

// A function of user32 that older Windows lack, or nullptr.
template <typename F>
F User32Function(const char* name)
{
    // GetModuleHandleW adds no reference to the module, so there is nothing to free.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int ScreenDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDescriptionDpi;
}

}  // namespace

// 5 pixels at 144 dpi are 7.5, which gives 8.
int Scaled(int pixels96, int dpi) { return MulDiv(pixels96, dpi, kDescriptionDpi); }

RECT ScaledPlace(const Control& row, int dpi)
{
    const int left = Scaled(row.left, dpi), top = Scaled(row.top, dpi);
    // Scaling the width by itself keeps equally wide controls equal wherever they lie; left 1 and
    // width 1 at 144 dpi end at 2 + 2 = 4, not at Scaled(2) = 3.
    return {left, top, left + Scaled(row.width, dpi), top + Scaled(row.height, dpi)};
}

int DpiOf(HWND hwnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    if (const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow"))
        if (const UINT dpi = getDpiForWindow(hwnd); dpi > 0)
            return static_cast<int>(dpi);
    return ScreenDpi();
}

RECT FrameForClient(int width, int height, DWORD style, DWORD exStyle, int dpi)
{
    RECT frame{0, 0, width, height};
    using ForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (const auto forDpi = User32Function<ForDpiFn>("AdjustWindowRectExForDpi");
        forDpi && forDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        return frame;
    // Older Windows know one dpi only, the system's.
    frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // Left and top are usually negative here: the window's size is right - left by bottom - top.
    return frame;
}

void ScaleFrameWithItsScreen(HWND hwnd)
{
    using ContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using EqualFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    using EnableFn = BOOL(WINAPI*)(HWND);
    const auto context = User32Function<ContextFn>("GetThreadDpiAwarenessContext");
    const auto equal = User32Function<EqualFn>("AreDpiAwarenessContextsEqual");
    const auto enable = User32Function<EnableFn>("EnableNonClientDpiScaling");
    // Context handles are opaque, so == would not do; per-monitor v2 compares unequal to this one
    // and is left alone.
    if (context && equal && enable && equal(context(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
        enable(hwnd);
}

LOGFONTW HintFont(int dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    if (const auto forDpi = User32Function<ForDpiFn>("SystemParametersInfoForDpi");
        forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
        return metrics.lfStatusFont;
    // Older Windows give the metrics for the screen's dpi.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // MulDiv keeps the sign of a negative (character) height: -12 at 96 dpi becomes -18 at 144.
    metrics.lfStatusFont.lfHeight = MulDiv(metrics.lfStatusFont.lfHeight, dpi, ScreenDpi());
    return metrics.lfStatusFont;
}

}  // namespace ui
