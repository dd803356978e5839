// How every control event reaches its handler, on either toolkit.
//
// A failure that escapes a handler ends it there (nothing it already changed
// is undone), is shown in a modal box, and the program goes on with the next
// event.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace ui {

// Shows one failure: a modal box with the error icon and one OK button, the
// failure's message with the full-stop rule, the application's title as
// caption (ui/events/error_text.h). Each front end draws it with its toolkit
// (its ShowException) and hands it to the Dispatch of the window it makes.
using ShowFailure = std::function<void(const std::exception_ptr& failure)>;

// Runs the event handlers of one window, each through the box that window
// shows its failures in. A value: every control of the window keeps a copy.
class Dispatch {
public:
    explicit Dispatch(ShowFailure show) : show_(std::move(show)) {}

    // Runs one event handler. Returns false when it ended in a failure,
    // after that failure has been shown.
    bool operator()(const std::function<void()>& handler) const;

    // Shows a failure that escaped elsewhere (a window procedure, the
    // toolkit's own event dispatch).
    void show(const std::exception_ptr& failure) const { show_(failure); }

private:
    ShowFailure show_;
};

}  // namespace ui
