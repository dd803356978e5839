// velmorix-demo: the live readout of a Velmorix USB evaluation electronics.

#include "app/startup.h"
#include "common/numbers.h"
#include "measure/state.h"
#include "ui/application.h"
#include "ui/form1.h"

int main(int, char** argv)
{
    // The program reads no command line: Qt sees the program name only.
    int argc = 1;
    char* args[] = {argv[0], nullptr};

    common::GetFormatSettings();
    ui::TApplication application(argc, args);
    app::LoadFonts();

    measure::State state;
    ui::TForm1 Form1(state);
    app::BindWindowEvents(Form1, state);
    // Showing the main window gives it the focus and so activates it; where
    // no window manager does that, ask for it.
    Form1.showMaximized();
    Form1.activateWindow();
    return application.exec();
}
