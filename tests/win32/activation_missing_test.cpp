// No device library anywhere the loader looks: one message, then the
// program runs unbound.

#include <gtest/gtest.h>

#include "app/win32/window_events.h"
#include "tests/support/number_settings.h"
#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

TEST(Win32ActivationWithoutLibrary, OneMessageThenUnboundWithDefaultsAndRunningTimer)
{
    measure::State state;
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    bool readoutEnabledWhileOpen = true;
    win32test::BoxCloser boxes([&] { readoutEnabledWhileOpen = IsWindowEnabled(form.handle()) != FALSE; },
                               win32test::Answer::Escape);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1 && !boxes.answering() && form.Timer1->isEnabled(); }));
    const win32test::SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, "Die Datei \"quellvanz.dll\" wurde nicht gefunden!");
    EXPECT_EQ(box.title, "Fehler");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    // Modal to the readout, in front, and Escape answers it.
    EXPECT_EQ(box.owner, form.handle());
    EXPECT_FALSE(readoutEnabledWhileOpen);
    EXPECT_TRUE(box.foreground);
    EXPECT_TRUE(box.answeredByKey);

    EXPECT_FALSE(state.Module);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.SetupApiLib, 0u);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.001);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[7], 1.0);
    EXPECT_EQ(state.Nachkommastellen[4], 3);
    EXPECT_EQ(form.Periodenlaenge[0]->text(), "0.001");
    EXPECT_EQ(form.Periodenlaenge[1]->text(), "1");

    // Later activations repeat nothing: no second message, typed values stay.
    form.setPeriodText(0, "0.5");
    state.Periodenlaenge_double[0] = 0.5;
    ASSERT_TRUE(win32test::SwitchAwayAndBack(form.handle()));
    // Ticks run unbound: the neutral display.
    ASSERT_TRUE(WaitFor([&] { return form.Anzeige[0]->caption() == "Anzeige1"; }));
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.5);
    EXPECT_EQ(form.Periodenlaenge[0]->text(), "0.5");
    EXPECT_EQ(form.USB_DEVICE->caption(), "USB Gerät?");
    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
}

TEST(Win32ActivationWithoutLibrary, EditOneShowsTheLocalesSeparator)
{
    measure::State state;
    state.FormatSettings = velmorix_test::SettingsWith(U',');
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    win32test::BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1 && form.Timer1->isEnabled(); }));
    EXPECT_EQ(form.Periodenlaenge[0]->text(), "0,001");
    EXPECT_EQ(form.Periodenlaenge[2]->text(), "1");
}

}  // namespace
