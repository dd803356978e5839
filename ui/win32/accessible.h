// The accessible name of a control that a screen reader would otherwise
// name wrongly: Windows names an edit after the static text before it in
// the window order, and the labels lie at the bottom of that order, so the
// eight period-length edits would all be read as "Bearbeiten".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ui {

// COM for this thread while it lives (a single-threaded apartment, as a
// window's thread has it), for the accessibility interfaces.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool entered_;
};

// Names `hwnd`'s client object `name` through Windows' annotations of
// standard controls (IAccPropServices), which the system's own proxies
// read, Microsoft Active Accessibility's and UI Automation's alike. Where
// the system keeps no annotations (wine's oleacc answers E_NOTIMPL), the
// window answers WM_GETOBJECT itself: answer() gives it the standard object
// of its class under that name.
class AccessibleName {
public:
    AccessibleName(HWND hwnd, std::wstring name);
    AccessibleName(const AccessibleName&) = delete;
    AccessibleName& operator=(const AccessibleName&) = delete;

    // WM_GETOBJECT to the window: the answer, or none for the default.
    std::optional<LRESULT> answer(WPARAM wParam, LPARAM lParam) const;
    // Before the window goes (WM_NCDESTROY).
    void clear();

private:
    HWND hwnd_;
    std::wstring name_;
    bool annotated_ = false;
};

}  // namespace ui
