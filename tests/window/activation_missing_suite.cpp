// No device library anywhere the loader looks: one message, then the
// program runs unbound.

#include <string>
#include <vector>

#include "tests/support/number_settings.h"
#include "tests/window/activation_fixture.h"

namespace {

using ActivationWithoutLibrary = windowtest::Activation;

TEST_F(ActivationWithoutLibrary, OneMessageThenUnboundWithDefaultsAndRunningTimer)
{
    const auto boxes = window->answerBoxes();
    showAndActivate();
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    const windowtest::SeenBox& box = boxes->seen().front();
    EXPECT_EQ(box.text, "Die Datei \"quellvanz.dll\" wurde nicht gefunden!");
    EXPECT_EQ(box.title, "Fehler");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});

    EXPECT_FALSE(state.Module);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.SetupApiLib, 0u);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.001);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[7], 1.0);
    EXPECT_EQ(state.Nachkommastellen[4], 3);
    EXPECT_EQ(window->text("Periodenlaenge1"), "0.001");
    EXPECT_EQ(window->text("Periodenlaenge2"), "1");

    // Later activations repeat nothing: no second message, typed values stay.
    window->controls().setPeriodText(0, "0.5");
    state.Periodenlaenge_double[0] = 0.5;
    ASSERT_TRUE(window->switchAwayAndBack());
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.5);
    EXPECT_EQ(window->text("Periodenlaenge1"), "0.5");

    // Ticks run unbound: the neutral display ("Anzeige 1" before the first).
    ASSERT_TRUE(window->waitFor([&] { return window->text("Anzeige1") == "Anzeige1"; }));
    EXPECT_EQ(window->text("USB_DEVICE"), "USB Gerät?");
    EXPECT_TRUE(window->timerEnabled());
    EXPECT_EQ(boxes->count(), 1u);
}

TEST_F(ActivationWithoutLibrary, EditOneShowsTheSettingsSeparator)
{
    state.FormatSettings = velmorix_test::SettingsWith(U',');
    const auto boxes = window->answerBoxes();
    showAndActivate();
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(window->text("Periodenlaenge1"), "0,001");
    EXPECT_EQ(window->text("Periodenlaenge3"), "1");
}

}  // namespace
