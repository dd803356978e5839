// window_texts TICKS, the Win32 window's: the window over whatever
// quellvanz.dll the program would load, and after each of its first TICKS
// ticks one line of what it shows, as tests/record/window_texts.cpp prints
// the Qt window's (the header, then per channel the value text, ok or error,
// the reference button's caption). After the fifth tick it presses channel
// 3's reference button; after the last it closes the window as its close
// button does (USBClose).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/win32/window_events.h"
#include "common/fp.h"
#include "common/numbers.h"
#include "measure/controls.h"
#include "measure/state.h"
#include "ui/win32/application.h"
#include "ui/win32/form1.h"
#include "ui/win32/timer.h"
#include "ui/win32/widgets.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int ticks = std::atoi(argv[1]);
    common::fp::UseProgramControlWords();
    measure::State state;
    state.FormatSettings = common::GetFormatSettings();
    ui::TApplication application;
    ui::TForm1 form(state);
    app::BindWindowEvents(form, state);
    const COLORREF green = ui::ToColorRef(measure::kStatusGreen);
    int seen = 0;
    const std::function<void()> tick = form.Timer1->OnTimer;
    form.Timer1->OnTimer = [&] {
        if (seen >= ticks)
            return;
        tick();
        ++seen;
        std::string line = form.USB_DEVICE->caption();
        for (int ch = 0; ch < 8; ++ch)
            line += "\t" + form.Anzeige[ch]->caption() + "|" + (form.Fehler[ch]->colour() == green ? "ok" : "error") +
                    "|" + form.ref_punkt_anfahren[ch]->caption();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (seen == 5)
            PostMessageW(form.ref_punkt_anfahren[2]->handle(), BM_CLICK, 0, 0);
        if (seen == ticks)
            PostMessageW(form.handle(), WM_CLOSE, 0, 0);
    };
    form.show();
    return application.Run(form);
}
