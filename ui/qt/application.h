// The application object: runs the handlers of the window's events and turns
// any failure that escapes one of them into the error box.
//
// Every control event reaches its handler through Dispatch(). A failure that
// escapes the handler ends it there (nothing it already changed is undone),
// is shown in a modal box, and the program goes on with the next event. No
// exception is meant to travel through Qt's own event dispatch; should one
// still do so, notify() shows it in the same box.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

#include "ui/dispatch.h"

namespace ui {

// The modal message dialog of the error type: caption "Fehler", error icon,
// one "OK" button that Enter and Escape press, centred on the screen.
void ShowErrorMessage(const QString& text);

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
