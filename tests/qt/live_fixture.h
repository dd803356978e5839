// The live window of tests/window/live_fixture.h for the Qt window's own
// tests: its widgets at hand, texts as Qt's strings.
#pragma once

#include "gui_support.h"
#include "tests/window/live_fixture.h"
#include "tests/window/form_driver.h"
#include "ui/qt/form1.h"

class LiveWindow : public windowtest::LiveWindow {
protected:
    void type(int ch, const QString& text) { windowtest::LiveWindow::type(ch, text.toStdString()); }
    QString shown(int ch) const { return form.Anzeige[static_cast<std::size_t>(ch)]->text(); }

    ui::TForm1& form = windowtest::FormOf<ui::TForm1>(*window);
};
