// No device library anywhere the loader looks: one message, then the
// program runs unbound.

#include "activation_fixture.h"
#include "tests/support/number_settings.h"

namespace {

using ActivationWithoutLibrary = ActivatedWindow;

// Counts the activations a window has been sent. The window's own handler
// runs in the same delivery, right after this filter.
class Activations : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

TEST_F(ActivationWithoutLibrary, OneMessageThenUnboundWithDefaultsAndRunningTimer)
{
    BoxCloser boxes;
    Activations activations;
    form.installEventFilter(&activations);
    showAndActivate();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    const SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, QStringLiteral("Die Datei \"quellvanz.dll\" wurde nicht gefunden!"));
    EXPECT_EQ(box.title, QStringLiteral("Fehler"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});

    EXPECT_FALSE(state.Module);
    EXPECT_FALSE(state.DLL);
    EXPECT_EQ(state.SetupApiLib, 0u);
    EXPECT_EQ(state.entry.install, nullptr);
    EXPECT_EQ(state.entry.sensorwert, nullptr);
    EXPECT_TRUE(form.Timer1->isEnabled());
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.001);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[7], 1.0);
    EXPECT_EQ(state.Nachkommastellen[4], 3);
    EXPECT_EQ(form.Periodenlaenge[0]->text(), QStringLiteral("0.001"));
    EXPECT_EQ(form.Periodenlaenge[1]->text(), QStringLiteral("1"));

    // Later activations repeat nothing: no second message, typed values stay.
    form.Periodenlaenge[0]->setText(QStringLiteral("0.5"));
    state.Periodenlaenge_double[0] = 0.5;
    const int before = activations.count;
    ASSERT_TRUE(SwitchAwayAndBack(form));
    ASSERT_TRUE(WaitFor([&] { return activations.count > before; }));
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_DOUBLE_EQ(state.Periodenlaenge_double[0], 0.5);
    EXPECT_EQ(form.Periodenlaenge[0]->text(), QStringLiteral("0.5"));

    // Ticks run unbound: the neutral display.
    ASSERT_TRUE(WaitFor([&] { return form.Anzeige[0]->text() == QStringLiteral("Anzeige1"); }));
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("USB Gerät?"));
    EXPECT_TRUE(form.close());
}

TEST(ActivationWithoutLibraryDecimalComma, EditOneShowsTheLocalesSeparator)
{
    measure::State state;
    state.FormatSettings = velmorix_test::SettingsWith(U',');
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    BoxCloser boxes;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(form.Periodenlaenge[0]->text(), QStringLiteral("0,001"));
    EXPECT_EQ(form.Periodenlaenge[2]->text(), QStringLiteral("1"));
}

}  // namespace
