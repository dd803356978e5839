// The window's scale. The description (ui/description/description.h) gives every place,
// size, font height and bevel in pixels of a screen of 96 dots per inch; on
// a screen of another scaling each of them is multiplied by dpi/96 and
// rounded once, here and nowhere else.
#pragma once

#include <windows.h>

#include "ui/description/description.h"

namespace ui {

constexpr int kDescriptionDpi = 96;

// `pixels96`, pixels at 96 dpi, at `dpi`: rounded to nearest, a half away
// from zero (MulDiv).
int Scaled(int pixels96, int dpi);

// Where the row's control lies in its parent at `dpi`: its left and top
// scaled, its width and height scaled, each once.
RECT ScaledPlace(const Control& row, int dpi);

// The dots per inch of `hwnd`'s screen: GetDpiForWindow where user32 has it
// (Windows 10 1607 on; looked up, so the program still starts on older
// Windows), else the screen's LOGPIXELSY.
int DpiOf(HWND hwnd);

// The window rectangle, at (0, 0), of a window of `style` whose client area
// is `width` x `height` on a screen of `dpi`: its title bar and edges as
// wide as they are there (AdjustWindowRectExForDpi, Windows 10 1607 on;
// looked up). Older Windows draw them at the system's dpi.
RECT FrameForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

// For WM_NCCREATE of a top-level window: its title bar, menus and scroll
// bars scale with the screen it is on. Windows 10 1703 on do so by
// themselves for a program aware of each screen's dpi (per-monitor v2);
// Windows 10 1607 knows only the first such awareness (v1), where the
// window has to ask for it (EnableNonClientDpiScaling), and before 1607
// there is no such scaling.
void ScaleFrameWithItsScreen(HWND hwnd);

// The system's font for tool tips (its status font) made for `dpi`.
LOGFONTW HintFont(int dpi);

}  // namespace ui
