// The window's hints: one tool-tip control of comctl32 that shows a control's
// hint once the mouse has rested on it for the window's hint delay, for the
// window's hint duration.
//
// The tool tip learns where the mouse is from the message loop (relay), not
// by subclassing the controls and the window: a subclassed window pays for
// it on every message it gets, and the window gets one from every label the
// tick repaints.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

class THints {
public:
    THints() = default;
    THints(const THints&) = delete;
    THints& operator=(const THints&) = delete;
    ~THints();

    void create(HWND owner, int delayMs, int durationMs);
    HWND handle() const { return tooltip_; }
    void setFont(HFONT font);

    // The hint of a control with a window of its own.
    void addControl(HWND control, const std::wstring& text);
    // The hint of a label: an area of its parent, which gets the mouse there.
    void addArea(HWND parent, HWND label, const std::wstring& text);
    void moveArea(HWND parent, HWND label);

    // Hands a mouse message of the window's controls to the tool tip.
    void relay(const MSG& msg) const;

private:
    HWND tooltip_ = nullptr;
};

}  // namespace ui
