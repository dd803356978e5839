// Timer1 on Windows: SetTimer on the main window, so its ticks are WM_TIMER
// messages of the message loop and a tick never interrupts a handler.
// Switching it on starts a fresh interval; while off it delivers no tick.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class TTimer {
public:
    TTimer(HWND owner, UINT_PTR id, int intervalMs);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Switches the timer off for good: after the window has closed, no tick
    // may follow, whatever a handler still running asks for.
    void stopForGood();

    // WM_TIMER for this timer, from the owner's window procedure.
    void expired();
    UINT_PTR id() const { return id_; }

    std::function<void()> OnTimer;

private:
    HWND owner_;
    UINT_PTR id_;
    UINT intervalMs_;
    bool enabled_ = false;
    bool stopped_ = false;
};

}  // namespace ui
