// The operator's commands through the real window: buttons clicked, numbers
// typed, focus moved, while the timer polls the recording device library.

#include <QToolTip>

#include "live_fixture.h"

namespace {

using Commands = LiveWindow;

TEST_F(Commands, ZeroThenClear)
{
    start(Reading{}.connected(1, 62170).value(0, 1500));
    settle();
    ASSERT_EQ(shown(0), QStringLiteral("1.500"));
    QTest::mouseClick(form.Nullen_[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("0.000"));
    deliver(Reading{}.connected(1, 62170).value(0, 1600));
    EXPECT_EQ(shown(0), QStringLiteral("0.100"));
    QTest::mouseClick(form.ce_[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("1.600"));
}

TEST_F(Commands, ReferenceSearchOnChannelEight)
{
    start(Reading{}.connected(1, 62170).value(7, 5).ref(7, 0));
    settle();
    state.nullpunkt[7] = 3.0;
    library.setValues(Reading{}.connected(1, 62170).value(7, 5).ref(7, 1).v);
    settle();
    QTest::mouseClick(form.ref_punkt_anfahren[7], Qt::LeftButton);
    ASSERT_EQ(library.count("Ref_punkt_anfahren"), 1);
    EXPECT_EQ(library.refChannel(0), 8.0);
    EXPECT_EQ(state.nullpunkt[7], 0.0);
    EXPECT_EQ(form.ref_punkt_anfahren[7]->text(), QStringLiteral("Ref Anfahren"));
    settle();  // status 1: the caption stays
    EXPECT_EQ(form.ref_punkt_anfahren[7]->text(), QStringLiteral("Ref Anfahren"));
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 2));
    EXPECT_EQ(form.ref_punkt_anfahren[7]->text(), QStringLiteral("Ref8 anfahren"));
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 16));
    EXPECT_EQ(form.ref_punkt_anfahren[7]->text(), QStringLiteral("Ref8 OK"));
}

TEST_F(Commands, EnterTakesThePeriodLengthAndGoesNoFurther)
{
    start(Reading{}.connected(1, 62170).value(2, 10));
    type(2, QStringLiteral("0.25"));
    QTest::keyClick(form.Periodenlaenge[2], Qt::Key_Return);
    EXPECT_EQ(state.Periodenlaenge_double[2], 0.25);
    EXPECT_EQ(form.Periodenlaenge[2]->text(), QStringLiteral("0.25"));
    EXPECT_EQ(QApplication::focusWidget(), form.Periodenlaenge[2]);
    settle();
    EXPECT_EQ(shown(2), QStringLiteral("2.500"));
}

struct Entry {
    char32_t separator;
    const char* typed;
    double taken;       // NAN: rejected
    const char* error;  // the box's text when rejected
};

class PeriodEntry : public Commands, public ::testing::WithParamInterface<Entry> {};

TEST_P(PeriodEntry, EnterAcceptsOrRejectsAsTheLocaleSays)
{
    const Entry& e = GetParam();
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    common::FormatSettings.DecimalSeparator = e.separator;
    state.Periodenlaenge_double[4] = 7.0;
    type(4, QString::fromUtf8(e.typed));
    QTest::keyClick(form.Periodenlaenge[4], Qt::Key_Return);
    if (std::isnan(e.taken)) {
        ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
        EXPECT_EQ(boxes.seen()[0].text, QString::fromUtf8(e.error));
        EXPECT_EQ(state.Periodenlaenge_double[4], 7.0);
    } else {
        EXPECT_EQ(state.Periodenlaenge_double[4], e.taken);
        EXPECT_EQ(boxes.count(), 0u);
    }
    EXPECT_EQ(form.Periodenlaenge[4]->text(), QString::fromUtf8(e.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PeriodEntry,
    ::testing::Values(
        Entry{U',', "0,5", 0.5, ""},
        Entry{U',', "0.5", NAN, "'0.5' ist kein gültiger Gleitkommawert."},
        Entry{U'.', "0.5", 0.5, ""},
        Entry{U'.', "0,5", NAN, "'0,5' ist kein gültiger Gleitkommawert."},
        Entry{U'.', "  -2e-3 ", -0.002, ""},
        Entry{U'.', "1e400", NAN, "Gleitkommaüberlauf."},
        Entry{U'.', "abc", NAN, "'abc' ist kein gültiger Gleitkommawert."}));

TEST_F(Commands, TabOutOfAnEmptiedEditShowsTheErrorAndKeepsTheLength)
{
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    type(0, QString());
    QTest::keyClick(form.Periodenlaenge[0], Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("'' ist kein gültiger Gleitkommawert."));
    EXPECT_EQ(state.Periodenlaenge_double[0], 0.001);
    QTest::qWait(50);
    EXPECT_EQ(boxes.count(), 1u);  // the box taking the activation is no second leave
    EXPECT_TRUE(form.Timer1->isEnabled());
}

TEST_F(Commands, LosingTheActivationRunsNoConversion)
{
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170));
    type(6, QStringLiteral("kaputt"));
    ASSERT_TRUE(SwitchAwayAndBack(form));
    QTest::qWait(30);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(state.Periodenlaenge_double[6], 1.0);
}

TEST_F(Commands, PanelHiddenByATickTakesTheFocusedEditsTextInsideTheTick)
{
    BoxCloser boxes;
    start(Reading{}.connected(0, 0));
    settle();
    type(3, QStringLiteral("x"));
    // Model M2 hides the period-length edits; the edit's leave runs inside
    // that tick, its error is shown from there, and the tick goes on.
    library.setValues(Reading{}.connected(1, 62166).value(0, 3).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("'x' ist kein gültiger Gleitkommawert."));
    settle();
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("Velmorix M2: USB Version 2.09 PID F2D6"));
    EXPECT_EQ(shown(0), QStringLiteral("3.000"));
    EXPECT_TRUE(form.Timer1->isEnabled());
    EXPECT_EQ(boxes.count(), 1u);
}

// A value label grown to the left over the buttons of its row lies beneath
// them: the buttons are drawn over its text and get the click and the hint.
TEST_F(Commands, AWideValueLabelTakesNeitherTheClickNorTheHintOfTheButtonsBeneathIt)
{
    start(Reading{}.connected(1, 62170).value(1, 123456789012345678.0));
    settle();
    ui::TButton* zero = form.Nullen_[1];
    const QRect buttonArea = zero->geometry();
    ASSERT_EQ(shown(1), QStringLiteral("123456789012345680.000"));
    ASSERT_TRUE(form.Anzeige[1]->geometry().intersects(buttonArea)) << "the value must reach the button";

    // Inside its rounded corners the button looks the same as on its own.
    const QRect inside = QRect(QPoint(0, 0), buttonArea.size()).adjusted(3, 3, -3, -3);
    EXPECT_EQ(form.grab(buttonArea).toImage().copy(inside).convertToFormat(QImage::Format_RGB32),
              zero->grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32))
        << "the label is drawn over the button";

    // As the operator's mouse does it: through the window, which finds the
    // control under the pointer.
    const QPoint centre = buttonArea.center();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_NE(state.nullpunkt[1], 0.0);
    EXPECT_EQ(shown(1), QStringLiteral("0.000"));

    QTest::mouseMove(form.windowHandle(), centre + QPoint(2, 1));
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Nullen des Zählers"));
}

// A close that arrives while a tick waits inside an error box (here one from
// the focus-leave handler the tick runs) closes the device; the tick, going
// on afterwards, must not switch the timer on again.
TEST_F(Commands, NoReadFollowsACloseHandledInsideTheBoxOfATick)
{
    BoxCloser boxes([&] { form.close(); });
    start(Reading{}.connected(0, 0));
    settle();
    type(3, QStringLiteral("x"));
    library.setValues(Reading{}.connected(1, 62166).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    ASSERT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    EXPECT_FALSE(WaitFor([&] { return library.count("sensorwert") > reads; }, 300));
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_FALSE(form.Timer1->isEnabled());
}

}  // namespace
