// The application object: runs the handlers of the window's events and turns
// any failure that escapes one of them into the error box.
//
// Every control event reaches its handler through the window's Dispatch
// (ui/events/dispatch.h). A failure that escapes the handler ends it there
// (nothing it already changed is undone), is shown in ShowException's modal
// box, and the program goes on with the next event. No exception is meant to
// travel through Qt's own event dispatch; should one still do so, notify()
// shows it in the same box.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace ui {

// The error box of a failure that escaped an event handler: a modal box
// with the error icon and one OK button, the failure's message with the
// full-stop rule, the application's title as caption. The window hands it
// to its Dispatch (ui/events/dispatch.h).
void ShowException(const std::exception_ptr& failure);

// The modal message dialog of the error type: caption "Fehler", error icon,
// one "OK" button that Enter and Escape press, centred on the screen.
void ShowErrorMessage(const QString& text);

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
