// Whole ticks through the real window and its timer, over a device library
// that delivers scripted readings.

#include "live_fixture.h"

namespace {

using Display = LiveWindow;

// The readings take one window through four states: an M3, the same M3 with another version, no
// device, then an M2. Header, buttons, panel and channel texts are checked after the steps that
// should change them or leave them alone.
TEST_F(Display, ConnectedDeviceNamedOnceAndChannelsShownLive)
{
    // Product 62170 is hexadecimal F2DA, the PID in the header. Channel 0's 1500 shows as 1.500
    // but channel 1's -2.25 as -2.250, so the division by 1000 does not apply to both.
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, -2.25).value(8, 777));
    settle();
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("Velmorix M3: USB Version 2.09 PID F2DA"));
    EXPECT_EQ(form.USB_DEVICE->x(), 29);
    for (ui::TButton* b : form.ref_punkt_anfahren)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(shown(0), QStringLiteral("1.500"));
    EXPECT_EQ(shown(1), QStringLiteral("-2.250"));
    EXPECT_EQ(shown(2), QStringLiteral("0.000"));
    EXPECT_EQ(form.Anzeige[0]->fontSize(), 30);
    // QRect::right() is x + width - 1, so 1 is added back to get the true edge. The longer error
    // text further down, in 18 points instead of 30, must end at the same 531.
    EXPECT_EQ(form.Anzeige[0]->geometry().right() + 1, 531);
    EXPECT_EQ(form.Fehler[0]->colour(), QColor(0, 128, 0));
    EXPECT_FALSE(form.Panel1->isHidden());

    // A changed version under the same connection leaves the header alone.
    deliver(Reading{}.connected(1, 62170, 210).value(0, 1501));
    EXPECT_EQ(shown(0), QStringLiteral("1.501"));
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("Velmorix M3: USB Version 2.09 PID F2DA"));

    // Unplugged: the neutral display; plugged in as another model: new header.
    deliver(Reading{}.connected(0, 0, 0));
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("USB Gerät?"));
    EXPECT_EQ(shown(0), QStringLiteral("Anzeige1"));
    EXPECT_FALSE(form.ref_punkt_anfahren[3]->isEnabled());
    deliver(Reading{}.connected(1, 62166, 110).value(0, 42).code(3, 1));
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("Velmorix M2: USB Version 1.10 PID F2D6"));
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_EQ(shown(0), QStringLiteral("42.000"));  // M2 readings are not scaled
    EXPECT_EQ(shown(3), QStringLiteral("Spannungsfehler! "));
    EXPECT_EQ(form.Anzeige[3]->fontSize(), 18);
    EXPECT_EQ(form.Anzeige[3]->geometry().right() + 1, 531);
    EXPECT_EQ(form.Fehler[3]->colour(), QColor(255, 0, 0));
    EXPECT_TRUE(form.Timer1->isEnabled());
}

TEST_F(Display, StillDisplayCausesNoRepaint)
{
    PaintCounter counter;
    start(Reading{}.connected(1, 62170).value(0, 1500).value(4, 3).code(6, 5).ref(2, 16));
    settle();
    // findChildren returns the descendants without the form itself, which therefore gets the
    // filter separately.
    for (QWidget* w : form.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    form.installEventFilter(&counter);
    // The paints of the first ticks' changes are over once three ticks in a
    // row caused none.
    ASSERT_TRUE(WaitForPaintsToSettle(counter, [&] { return long{library.count("sensorwert")}; }, 3));
    const long before = counter.paints;
    const int reads = library.count("sensorwert");
    ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= reads + 10; }));
    // A repaint requested by the last tick may still be queued as an event; it has to be delivered
    // before the counts are compared, or it would be missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, before);
}

TEST_F(Display, NotANumberEndsTheTickShowsOneBoxAndStopsPolling)
{
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170).value(0, 1000));
    settle();
    ASSERT_EQ(shown(0), QStringLiteral("1.000"));
    library.setValues(Reading{}.connected(1, 62170).value(0, 2000).code(4, std::nan("")).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("Ungültige Gleitkommaoperation."));
    // The count is taken once the box has appeared, so a timer still running would raise it during
    // the three intervals that follow.
    const int reads = library.count("sensorwert");
    ASSERT_TRUE(WaitForTicksOf(ui::Form1Window().timerIntervalMs, 3));
    EXPECT_EQ(library.count("sensorwert"), reads);
    EXPECT_FALSE(form.Timer1->isEnabled());
    // Channels before the failing one were evaluated, the rest were not.
    EXPECT_EQ(shown(0), QStringLiteral("2.000"));
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(Display, OverflowingScaledValueEndsTheTick)
{
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    settle();
    form.Periodenlaenge[1]->setText(QStringLiteral("1e300"));
    // The field's text and the stored number are set together so that they agree. Channel 1 still
    // reads 0 here, so nothing overflows until the next reading: 1e300 times 1e10 is 1e310, above
    // the largest double of about 1.8e308.
    state.Periodenlaenge_double[1] = 1e300;
    library.setValues(Reading{}.connected(1, 62170).value(1, 1e10).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("Gleitkommaüberlauf."));
    EXPECT_FALSE(form.Timer1->isEnabled());
}

}  // namespace
