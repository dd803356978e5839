// How every control event reaches its handler, on either toolkit.
//
// A failure that escapes a handler ends it there (nothing it already changed
// is undone), is shown in a modal box, and the program goes on with the next
// event.
#pragma once

#include <exception>
#include <functional>

namespace ui {

// Runs one event handler. Returns false when it ended in a failure, after
// that failure has been shown.
bool Dispatch(const std::function<void()>& handler);

// Shows one failure: a modal box with the error icon and one OK button, the
// failure's message with the full-stop rule, the application's title as
// caption (ui/error_text.h). Each front end draws it with its toolkit.
void ShowException(const std::exception_ptr& failure);

}  // namespace ui
