// The error boxes on Windows: the box of a failure that escaped an event
// handler (its window hands ShowException to its Dispatch), and the error
// type's message dialog.
//
// A box is one that the operator answers before anything else of the
// program: owned by the readout's window, which stays disabled until OK is
// pressed (while that window cannot be seen, every window of the thread is
// disabled instead), in front of other programs' windows, centred on the
// screen by MessageBoxW itself. Enter and Escape press its one OK button.
// The box runs a loop of its own: the window's timer ticks there too.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace ui {

class TTimer;

// What a box is modal to: the readout's window and its Timer1.
struct BoxOwner {
    HWND window;
    TTimer* timer;
};

// The box of an escaping failure: the failure's message with the full-stop
// rule, the application's title as caption, the error icon.
void ShowException(const std::exception_ptr& failure, const BoxOwner& owner);

// The modal message dialog of the error type: caption "Fehler", error icon,
// one "OK" button.
void ShowErrorMessage(const std::string& text, const BoxOwner& owner);

// The application's title, from the program file's name.
std::string ApplicationTitleOfThisProgram();

}  // namespace ui
