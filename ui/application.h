// The application object: runs the handlers of the window's events and turns
// any failure that escapes one of them into the error box.
//
// Every control event reaches its handler through Dispatch(). A failure that
// escapes the handler ends it there (nothing it already changed is undone),
// is shown in a modal box, and the program goes on with the next event. No
// exception ever travels through Qt's own event dispatch.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace ui {

// Runs one event handler. Returns false when it ended in a failure, after
// that failure has been shown.
bool Dispatch(const std::function<void()>& handler);

// The text the error box shows for a failure message: the message, followed
// by a full stop when its last character's code lies above that of the full
// stop.
QString ErrorBoxText(const QString& message);

// The application's title: the program file's name without its folder, cut
// at its first full stop, every letter after the first in lower case.
QString ApplicationTitle(const QString& programFilePath);

// Shows one failure: modal box with the error icon, one OK button, the
// message (see ErrorBoxText) and the application's title as caption.
void ShowException(const std::exception_ptr& failure);

// The modal message dialog of the error type: caption "Fehler", error icon,
// one "OK" button that Enter and Escape press, centred on the screen.
void ShowErrorMessage(const QString& text);

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Last line of defence: a failure that escaped a handler without going
    // through Dispatch is shown here instead of unwinding through Qt.
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
