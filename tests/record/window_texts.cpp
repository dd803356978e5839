// window_texts TICKS: the Qt window over whatever quellvanz.dll the program
// would load, and after each of its first TICKS ticks one line of what it
// shows: the header, then per channel its value text, its status panel (ok
// or error) and its reference button's caption. After the fifth tick it
// presses channel 3's reference button, as an operator would; then it
// closes the window as its close button does (USBClose). The recorder's
// tests run it over a scripted library and over the replay of its
// recording, and compare the lines.
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/qt/fonts.h"
#include "app/qt/window_events.h"
#include "measure/controls.h"
#include "measure/state.h"
#include "ui/qt/application.h"
#include "ui/qt/form1.h"
#include "ui/qt/timer.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int ticks = std::atoi(argv[1]);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    ui::TApplication application(qtArgc, qtArgv);
    app::LoadFonts();
    measure::State state;
    ui::TForm1 form(state);
    app::BindWindowEvents(form, state);
    const QColor green(measure::kStatusGreen.r, measure::kStatusGreen.g, measure::kStatusGreen.b);
    int seen = 0;
    const std::function<void()> tick = form.Timer1->OnTimer;
    form.Timer1->OnTimer = [&] {
        if (seen >= ticks)
            return;
        tick();
        ++seen;
        std::string line = form.USB_DEVICE->text().toStdString();
        for (int ch = 0; ch < 8; ++ch)
            line += "\t" + form.Anzeige[ch]->text().toStdString() + "|" +
                    (form.Fehler[ch]->colour() == green ? "ok" : "error") + "|" +
                    form.ref_punkt_anfahren[ch]->text().toStdString();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (seen == 5)
            QTest::mouseClick(form.ref_punkt_anfahren[2], Qt::LeftButton);
    };
    form.show();
    if (!QTest::qWaitFor([&] { return seen >= ticks; }, 60000))
        return 1;
    form.close();
    std::fflush(stdout);
    return 0;
}
