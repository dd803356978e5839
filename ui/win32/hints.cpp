/*
 * Shows the hints of a window's controls through one tool tip window, which create must make
 * before the other methods are used. A control is registered as a window, a label as a rectangle
 * in its parent. No tool is subclassed, so the tool tip learns of the mouse only through relay,
 * fed from TForm1::preTranslate.
 */
#include "ui/win32/hints.h"

#include <commctrl.h>

namespace ui {

namespace {

// The tool of a label is known to its parent by the label's handle as id.
TTTOOLINFOW AreaTool(HWND parent, HWND label)
{
    TTTOOLINFOW tool{};
    // The size without lpReserved: common controls before version 6 reject the full structure.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = 0;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    GetWindowRect(label, &tool.rect);
    // Two points are mapped together as one rectangle, from the screen to the parent's client
    // area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&tool.rect), 2);
    return tool;
}

}  // namespace

THints::~THints()
{
    if (tooltip_)
        DestroyWindow(tooltip_);
}

void THints::create(HWND owner, int delayMs, int durationMs)
{
    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(delayMs, 0));
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(durationMs, 0));
}

void THints::setFont(HFONT font) { SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

void THints::addControl(HWND control, const std::wstring& text)
{
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // uId is the window itself and its whole area the tool, so a moved control needs no update
    // here.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void THints::addArea(HWND parent, HWND label, const std::wstring& text)
{
    TTTOOLINFOW tool = AreaTool(parent, label);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void THints::moveArea(HWND parent, HWND label)
{
    // Parent and label must be those given to addArea: together they identify the tool.
    TTTOOLINFOW tool = AreaTool(parent, label);
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void THints::relay(const MSG& msg) const
{
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
        SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

}  // namespace ui
