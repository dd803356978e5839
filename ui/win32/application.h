// The application object on Windows: the message loop, and the one way a
// failure that escapes an event handler reaches the operator.
//
// Every control event reaches its handler through Dispatch(). A failure that
// escapes the handler ends it there (nothing it already changed is undone),
// is shown in a MessageBoxW owned by the main window, and the program goes
// on with the next message. No exception may travel through Windows' own
// frames, so every window procedure of the program also catches whatever
// escapes it and shows it in the same box.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "ui/dispatch.h"

namespace ui {

// The modal message dialog of the error type: caption "Fehler", error icon,
// one "OK" button that Enter and Escape press, centred on the screen, modal
// to the whole program and in front of other programs' windows (as the box
// of an escaping failure).
void ShowErrorMessage(const std::string& text);

// The application's title, from the program file's name.
std::string ApplicationTitleOfThisProgram();

class TApplication {
public:
    TApplication();

    // Dispatches messages until the main window has been destroyed; returns
    // the exit code the window posted. It also takes the expiries of the
    // readout's Timer1 itself, as they come (ui/win32/timer.h).
    int Run();

    // Dispatches the messages that are waiting, then returns.
    void ProcessMessages();

    // One message, as the loop handles it: the window of the message's
    // control sees it first (hints, the Tab key).
    static void Handle(MSG& msg);

private:
    static std::optional<int> TakeQueuedMessages();
};

}  // namespace ui
