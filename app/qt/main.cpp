// velmorix-demo on Linux: the live readout of a Velmorix USB evaluation
// electronics, with a Qt window.

#include "app/qt/open_application.h"
#include "app/qt/window_events.h"
#include "measure/state.h"
#include "ui/qt/form1.h"

int main(int, char** argv)
{
    // The program reads no command line: Qt sees the program name only.
    int argc = 1;
    char* args[] = {argv[0], nullptr};

    measure::State state;
    const auto application = app::StartUp(argc, args, state);

    ui::TForm1 Form1(state);
    app::BindWindowEvents(Form1, state);
    // Showing the main window gives it the focus and so activates it; where
    // no window manager does that, ask for it.
    Form1.showMaximized();
    Form1.activateWindow();
    return application->exec();
}
