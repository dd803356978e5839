// The Win32 window at the display scaling of its wine prefix (LogPixels;
// at_dpi.sh sets it and names it in VELMORIX_TEST_DPI): every control is
// its row of the description, scaled by dpi/96 and rounded once; fonts,
// bevels, the value labels' right edge and the hint font scale the same
// way; no caption is clipped; the maximised window covers the screen. And a
// WM_DPICHANGED, as from a move to a screen of another scaling, lays it all
// out again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/description/description.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

int AskedDpi()
{
    const char* dpi = std::getenv("VELMORIX_TEST_DPI");
    return dpi ? std::atoi(dpi) : 96;
}

int At(int pixels96, int dpi) { return MulDiv(pixels96, dpi, 96); }

// Text as a control draws it: its extent in the control's font, and the
// font's cell height and character height.
struct Ink {
    SIZE extent;
    int cellHeight;
    int characterHeight;
};

Ink InkOf(HWND hwnd, const std::wstring& text)
{
    const HDC dc = GetDC(hwnd);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    Ink ink{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ink.extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ink.cellHeight = metrics.tmHeight;
    ink.characterHeight = metrics.tmHeight - metrics.tmInternalLeading;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return ink;
}

COLORREF ScreenPixel(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

class Win32Dpi : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form.handle(); }));
    }

    HWND handle(const ui::Control& row) const { return form.control(row.name)->handle(); }

    // Every control of the description where its row puts it at `dpi`, in
    // its font for that dpi, its caption whole.
    void expectLaidOutFor(int dpi) const
    {
        EXPECT_EQ(form.dpi(), dpi);
        // The hints in the system's hint font for that dpi.
        LOGFONTW hint{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.hintsHandle(), WM_GETFONT, 0, 0)), sizeof hint, &hint);
        NONCLIENTMETRICSW at96{};
        at96.cbSize = sizeof at96;
        ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof at96, &at96, 0, 96));
        EXPECT_EQ(std::abs(hint.lfHeight), At(std::abs(at96.lfStatusFont.lfHeight), dpi)) << "hint font";
        const int windowFont = At(ui::Form1Window().font.height, dpi);
        for (const ui::Control& row : ui::Form1Controls()) {
            SCOPED_TRACE(row.name + " at " + std::to_string(dpi) + " dpi");
            const HWND hwnd = handle(row);
            const RECT r = win32test::PlaceInParent(hwnd);
            const std::wstring caption = common::Wide(win32test::Text(hwnd));
            const int fontHeight = row.font.face ? At(row.font.height, dpi) : windowFont;
            switch (row.kind) {
            case ui::Kind::Label: {
                EXPECT_EQ(r.top, At(row.top, dpi));
                if (row.align == ui::Align::Right) {
                    EXPECT_EQ(r.right, At(row.left + row.width, dpi));
                } else {
                    EXPECT_EQ(r.left, At(row.left, dpi));
                }
                const Ink ink = InkOf(hwnd, caption);
                EXPECT_EQ(win32test::FontOf(hwnd).height, fontHeight);
                // As realised: the face's own metrics may round a pixel off.
                EXPECT_NEAR(ink.characterHeight, fontHeight, 1);
                EXPECT_GE(r.right - r.left, ink.extent.cx);
                EXPECT_GE(r.bottom - r.top, ink.cellHeight);
                break;
            }
            case ui::Kind::Button:
            case ui::Kind::Edit:
            case ui::Kind::Panel: {
                EXPECT_EQ(r.left, At(row.left, dpi));
                EXPECT_EQ(r.top, At(row.top, dpi));
                EXPECT_EQ(r.right - r.left, At(row.width, dpi));
                EXPECT_EQ(r.bottom - r.top, At(row.height, dpi));
                if (row.kind == ui::Kind::Panel)
                    break;
                EXPECT_EQ(win32test::FontOf(hwnd).height, fontHeight);
                if (row.kind == ui::Kind::Button) {
                    // Inside the button's edge of two pixels a side, scaled.
                    const Ink ink = InkOf(hwnd, caption);
                    EXPECT_LE(ink.extent.cx + 2 * At(2, dpi), r.right - r.left);
                    EXPECT_LE(ink.cellHeight, r.bottom - r.top);
                }
                break;
            }
            }
        }
    }

    measure::State state;
    ui::TForm1 form{state};
};

TEST_F(Win32Dpi, EveryControlIsItsRowScaledAndRoundedOnce) { expectLaidOutFor(AskedDpi()); }

// The readout's own sizes: the value texts in 30 and 18 points keep their
// right edge, the header grows to the right from its left edge.
TEST_F(Win32Dpi, ValueTextsKeepTheirScaledRightEdgeAtEverySize)
{
    const int dpi = AskedDpi();
    for (const int points : {30, 18, 19}) {
        form.setValueFontSize(4, points);
        form.setValueCaption(4, points == 18 ? "Geschwindigkeits Fehler! " : "-12345.678");
        const HWND value = form.Anzeige[4]->handle();
        EXPECT_EQ(win32test::PlaceInParent(value).right, At(531, dpi)) << points;
        EXPECT_EQ(win32test::FontOf(value).height, At(ui::PointsToPixels(points), dpi)) << points;
    }
    form.setHeaderCaption("Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(win32test::PlaceInParent(form.USB_DEVICE->handle()).left, At(29, dpi));
}

TEST_F(Win32Dpi, MaximisedOverTheWholeScreen)
{
    ASSERT_TRUE(IsZoomed(form.handle()));
    // The screen as the program sees it is the real one: a program that
    // wine scaled as unaware of the dpi sees a smaller one.
    const HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, DESKTOPHORZRES), height = GetDeviceCaps(screen, DESKTOPVERTRES);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form.handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT window, covered;
    GetWindowRect(form.handle(), &window);
    IntersectRect(&covered, &window, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&covered, &monitor.rcWork));
}

// Restored, the window's client area is the layout's, scaled: the frame
// around it is the one of the window's dpi.
TEST_F(Win32Dpi, RestoredTheClientAreaIsTheLayoutsScaled)
{
    const int dpi = AskedDpi();
    const int width = At(ui::Form1Window().clientWidth, dpi), height = At(ui::Form1Window().clientHeight, dpi);
    RECT frame{0, 0, width, height};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, static_cast<UINT>(dpi));
    // Windows keeps a sizeable window within what the screen can take.
    if (frame.right - frame.left > GetSystemMetrics(SM_CXMAXTRACK) ||
        frame.bottom - frame.top > GetSystemMetrics(SM_CYMAXTRACK))
        GTEST_SKIP() << "the restored window is larger than this test's screen at " << dpi << " dpi";
    ShowWindow(form.handle(), SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsZoomed(form.handle()); }));
    RECT client;
    GetClientRect(form.handle(), &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
}

// The status panels paint themselves: their colour inside a raised edge as
// wide as one pixel scaled.
TEST_F(Win32Dpi, StatusPanelPaintsItsColourInsideItsScaledBevel)
{
    const int dpi = AskedDpi();
    const int bevel = At(1, dpi);
    form.setStatusColour(2, measure::kStatusRed);
    for (const int ch : {1, 2}) {
        const HWND panel = form.Fehler[ch]->handle();
        const COLORREF colour = ch == 2 ? RGB(255, 0, 0) : RGB(0, 128, 0);
        RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(panel, bevel, bevel) == colour; }, 2000)) << ch;
        const int size = At(25, dpi);
        EXPECT_EQ(ScreenPixel(panel, size / 2, size / 2), colour) << ch;
        for (int i = 0; i < bevel; ++i)
            EXPECT_EQ(ScreenPixel(panel, i, size / 2), GetSysColor(COLOR_BTNHIGHLIGHT)) << ch << " edge " << i;
    }
}

// Moved to a screen of another scaling: fonts and places follow, and the
// window takes the rectangle Windows suggests.
TEST_F(Win32Dpi, DpiChangedLaysTheWindowOutAgain)
{
    const int now = AskedDpi();
    const int next = now == 144 ? 120 : 144;
    ShowWindow(form.handle(), SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsZoomed(form.handle()); }));
    win32test::Pump(100);
    // (Smaller than the screen, which bounds what a window can take.)
    RECT suggested{40, 30, 940, 730};
    SendMessageW(form.handle(), WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
    RECT window;
    GetWindowRect(form.handle(), &window);
    EXPECT_TRUE(EqualRect(&window, &suggested))
        << window.left << "," << window.top << " " << window.right << "," << window.bottom;
    expectLaidOutFor(next);
    // And back.
    suggested = {0, 0, 800, 600};
    SendMessageW(form.handle(), WM_DPICHANGED, MAKEWPARAM(now, now), reinterpret_cast<LPARAM>(&suggested));
    expectLaidOutFor(now);
}

}  // namespace
