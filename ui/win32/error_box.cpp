#include "ui/win32/error_box.h"

#include "common/wide_text.h"
#include "ui/events/error_text.h"
#include "ui/win32/timer.h"

namespace ui {

std::string ApplicationTitleOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitle(common::Utf8(path));
}

namespace {

// In front, but not above every window for good (no MB_TOPMOST): once the
// operator has switched to another program, that program's windows cover
// the box as they cover the readout it belongs to. The active window is no
// owner for it: while another program is in front, this thread has none,
// and the box would open without owner, perhaps behind other windows, with
// the readout still clickable.
void ShowErrorBox(const std::string& text, const std::string& caption, const BoxOwner& owner)
{
    const bool seen = owner.window != nullptr && IsWindowVisible(owner.window) && !IsIconic(owner.window);
    UINT type = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
    if (!seen)
        type |= MB_TASKMODAL;
    // The box runs a loop of its own: the timer's ticks come as messages.
    const TTimer::OtherLoop boxLoop(owner.timer);
    MessageBoxW(seen ? owner.window : nullptr, common::Wide(text).c_str(), common::Wide(caption).c_str(), type);
}

}  // namespace

void ShowException(const std::exception_ptr& failure, const BoxOwner& owner)
{
    ShowErrorBox(ErrorBoxText(FailureMessage(failure)), ApplicationTitleOfThisProgram(), owner);
}

void ShowErrorMessage(const std::string& text, const BoxOwner& owner) { ShowErrorBox(text, "Fehler", owner); }

}  // namespace ui
