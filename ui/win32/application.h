// The application object on Windows: the message loop that runs the
// readout's window.
//
// Every control event reaches its handler through the window's Dispatch
// (ui/events/dispatch.h). A failure that escapes the handler ends it there
// (nothing it already changed is undone), is shown in a MessageBoxW owned by
// the window (ui/win32/error_box.h), and the program goes on with the next
// message. No exception may travel through Windows' own frames, so every
// window procedure of the program also catches whatever escapes it and shows
// it in the same box.
#pragma once

#include <windows.h>

#include <optional>

namespace ui {

class TForm1;

class TApplication {
public:
    TApplication();

    // Dispatches messages until `form` has been destroyed; returns the exit
    // code the window posted. It also takes the expiries of the form's
    // Timer1 itself, as they come (ui/win32/timer.h).
    int Run(TForm1& form);

    // Dispatches the messages that are waiting, then returns.
    void ProcessMessages();

    // One message, as the loop handles it: the window of the message's
    // control sees it first (hints, the Tab key).
    static void Handle(MSG& msg);

private:
    static std::optional<int> TakeQueuedMessages();
};

}  // namespace ui
