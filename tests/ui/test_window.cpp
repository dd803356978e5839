// The main window as built: places, texts, fonts, hints, tab order, and the
// rules of the small control layer (focus, auto-size, no-op writes).

#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>

#include "common/failure.h"
#include "gui_support.h"
#include "measure/state.h"
#include "ui/qt/application.h"
#include "ui/qt/form1.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    template <typename T = QWidget>
    T* child(const char* name)
    {
        auto* w = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QString focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }

    measure::State state;
    ui::TForm1 form{state};
};

// ---------------------------------------------------------------- layout

struct Placed {
    const char* name;
    int left, top, width, height;
};

class FixedGeometry : public WindowTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(FixedGeometry, SitsWhereTheFormPutsIt)
{
    const Placed& p = GetParam();
    QWidget* w = child(p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FixedGeometry,
    ::testing::Values(
        Placed{"Panel12", 37, 15, 643, 60}, Placed{"Panel1", 29, 566, 440, 45},
        Placed{"Nullen_1", 29, 85, 70, 23}, Placed{"ce_1", 111, 85, 30, 23},
        Placed{"Fehler1", 198, 83, 25, 25}, Placed{"ref_punkt_anfahren1", 547, 85, 141, 23},
        Placed{"Nullen_4", 29, 220, 70, 23}, Placed{"Fehler5", 198, 263, 25, 25},
        Placed{"ref_punkt_anfahren3", 547, 176, 141, 22},
        Placed{"ref_punkt_anfahren7", 547, 356, 141, 22},
        Placed{"ref_punkt_anfahren8", 547, 398, 141, 24}, Placed{"ce_8", 111, 400, 30, 23},
        Placed{"Periodenlaenge1", 142, 15, 30, 20}, Placed{"Periodenlaenge3", 215, 15, 31, 20},
        Placed{"Periodenlaenge8", 400, 15, 31, 20}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, WindowTitleSizeAndStartState)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0"));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("USB Gerät?"));
    EXPECT_EQ(form.USB_DEVICE->pos(), QPoint(29, 530));
    EXPECT_EQ(form.Inkrementwert_label->text(), QStringLiteral("Inkrementenwert"));
    EXPECT_FALSE(form.Timer1->isEnabled());
    for (int ch = 0; ch < 8; ++ch) {
        const QString n = QString::number(ch + 1);
        EXPECT_EQ(form.Nullen_[ch]->text(), QStringLiteral("Nullen  ") + n);
        EXPECT_EQ(form.ce_[ch]->text(), QStringLiteral("CE"));
        EXPECT_EQ(form.Anzeige[ch]->text(), QStringLiteral("Anzeige ") + n);
        EXPECT_EQ(form.ref_punkt_anfahren[ch]->text(), QStringLiteral("Ref") + n + u'?');
        EXPECT_FALSE(form.ref_punkt_anfahren[ch]->isEnabled());
        EXPECT_TRUE(form.Nullen_[ch]->isEnabled());
        EXPECT_EQ(form.Fehler[ch]->colour(), QColor(0, 128, 0));
        EXPECT_EQ(form.Periodenlaenge[ch]->text(), QStringLiteral("1"));
        EXPECT_EQ(form.Anzeige[ch]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(form.Anzeige[ch]->geometry().right() + 1, 531);
    }
}

TEST_F(WindowTest, FontsByPixelHeight)
{
    EXPECT_EQ(form.font().pixelSize(), 10);
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.Periodenlaenge[0]->font().pixelSize(), 10);
    EXPECT_EQ(form.USB_DEVICE->font().pixelSize(), 15);
    EXPECT_TRUE(form.USB_DEVICE->font().bold());
    EXPECT_EQ(form.Nullen_[2]->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form.Anzeige[0]->font().pixelSize(), 25);
    EXPECT_EQ(form.Anzeige[0]->fontSize(), 19);
    EXPECT_EQ(form.Label12->font().pixelSize(), 13);
    EXPECT_FALSE(form.Label12->font().bold());
}

TEST_F(WindowTest, HintsOnlyWhereTheOperatorNeedsThem)
{
    EXPECT_EQ(form.Nullen_[2]->toolTip(), QStringLiteral("Nullen des Zählers"));
    EXPECT_EQ(form.ce_[5]->toolTip(), QStringLiteral("Nullung wider rückgängig machen"));
    EXPECT_EQ(form.USB_DEVICE->toolTip(), QStringLiteral("Zeigt die Velmorix an"));
    EXPECT_EQ(form.Periodenlaenge[0]->toolTip(), QStringLiteral("Periodenlänge der Sinuskurve des Messsystems"));
    EXPECT_EQ(form.Periodenlaenge[1]->toolTip(), QStringLiteral("Periodenlänge der Sinuskutfe des Messsystems"));
    EXPECT_EQ(form.Periodenlaenge[7]->toolTip(), form.Periodenlaenge[1]->toolTip());
    for (QWidget* silent : std::initializer_list<QWidget*>{
             form.Label16, form.ref_punkt_anfahren[0], form.Anzeige[3], form.Fehler[2],
             form.Inkrementwert_label, form.Panel1, form.Panel12})
        EXPECT_TRUE(silent->toolTip().isEmpty()) << silent->objectName().toStdString();
    EXPECT_EQ(form.Nullen_[0]->toolTipDuration(), 2500);
    EXPECT_EQ(form.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

// Labels let the mouse through; the header still shows its hint where the
// mouse rests on its own text, and a label whose hint is off shows none.
TEST_F(WindowTest, TheHeaderShowsItsHintThroughItsParent)
{
    QTest::mouseMove(form.windowHandle(), form.USB_DEVICE->geometry().center());
    ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Zeigt die Velmorix an"));
    QToolTip::hideText();
    ASSERT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
    QTest::mouseMove(form.windowHandle(), form.Label16->mapTo(&form, form.Label16->rect().center()));
    EXPECT_FALSE(WaitFor([] { return QToolTip::isVisible(); }, 1200));
}

// ---------------------------------------------------------------- auto-size

// A label is as wide as its own font makes its caption, whichever of the two
// changed last.
TEST_F(WindowTest, ValueLabelGrowsToTheLeftHeaderToTheRight)
{
    // The caption's advance in the label's font, up to the next whole pixel.
    const auto textWidth = [](const QLabel* label, const char* caption) {
        return static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(QString::fromUtf8(caption))));
    };
    // The same, widened by what its last glyph reaches past its advance.
    const auto fittingWidth = [](const QLabel* label, const char* caption) {
        const QFontMetricsF metrics(label->font());
        const QString text = QString::fromUtf8(caption);
        const qreal overhang = std::max<qreal>(0.0, -metrics.rightBearing(text.back()));
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text) + overhang));
    };
    ui::TLabel* value = form.Anzeige[2];
    form.setValueFontSize(2, 30);
    form.setValueCaption(2, "-123456.789");
    EXPECT_EQ(value->font().pixelSize(), 40);
    EXPECT_EQ(value->geometry().right() + 1, 531);
    // A number caption takes the width its widest last digit would: it fits
    // whichever digit ends it, by at most a pixel or two more, and the label
    // keeps its size while only the digits change.
    const int numberWidth = value->width();
    for (const char* caption : {"-123456.789", "-123456.784", "-123456.781"}) {
        form.setValueCaption(2, caption);
        EXPECT_EQ(value->width(), numberWidth) << caption;
        EXPECT_GE(value->width(), fittingWidth(value, caption)) << caption;
        EXPECT_LE(value->width(), textWidth(value, caption) + 2) << caption;
    }

    form.setValueCaption(2, "Geschwindigkeits Fehler! ");
    form.setValueFontSize(2, 18);
    EXPECT_EQ(value->font().pixelSize(), 24);
    EXPECT_EQ(value->geometry().right() + 1, 531);
    EXPECT_EQ(value->width(), textWidth(value, "Geschwindigkeits Fehler! "));

    form.setHeaderCaption("Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(form.USB_DEVICE->x(), 29);
    EXPECT_EQ(form.USB_DEVICE->width(), textWidth(form.USB_DEVICE, "Velmorix M3: USB Version 2.09 PID F2DA"));
}

TEST_F(WindowTest, ResizingMovesNothing)
{
    const QRect before = form.Anzeige[7]->geometry();
    form.showMaximized();
    form.resize(1400, 900);
    ASSERT_TRUE(WaitFor([&] { return form.size() == QSize(1400, 900); }));
    EXPECT_EQ(form.Anzeige[7]->geometry(), before);
    EXPECT_EQ(form.Panel1->geometry(), QRect(29, 566, 440, 45));
}

// ---------------------------------------------------------------- focus

TEST_F(WindowTest, TabVisitsTheControlsInTheFormsOrder)
{
    EXPECT_EQ(focusName(), QStringLiteral("Nullen_1"));
    const QStringList expected{
        "ce_1", "Nullen_2", "ce_2", "Nullen_3", "ce_3", "Nullen_4", "ce_4",
        "Periodenlaenge1", "Periodenlaenge8", "Periodenlaenge7", "Periodenlaenge6",
        "Periodenlaenge5", "Periodenlaenge4", "Periodenlaenge3", "Periodenlaenge2",
        "ce_8", "Nullen_8", "ce_7", "Nullen_7", "ce_6", "Nullen_6", "ce_5", "Nullen_5",
        "Nullen_1"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusName();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(WindowTest, TabFromCe2ReachesAnEnabledReferenceButton)
{
    form.setRefEnabled(1, true);
    form.ce_[1]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.ce_[1], Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("ref_punkt_anfahren2"));
}

TEST_F(WindowTest, HiddenPeriodPanelIsSkipped)
{
    form.setPeriodPanelVisible(false);
    form.ce_[3]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.ce_[3], Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("ce_8"));
}

TEST_F(WindowTest, DisablingTheFocusedButtonLeavesTheFocusOnTheWindow)
{
    form.setRefEnabled(4, true);
    form.ref_punkt_anfahren[4]->setFocus(Qt::OtherFocusReason);
    form.setRefEnabled(4, false);
    EXPECT_EQ(QApplication::focusWidget(), &form);
    // From the window itself, Tab goes on to the first control again.
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Nullen_1"));
}

TEST_F(WindowTest, HidingThePanelOfTheFocusedEditRunsItsExitOnce)
{
    int exits = 0;
    form.Periodenlaenge[5]->OnExit = [&] {
        ++exits;
        EXPECT_EQ(QApplication::focusWidget(), &form);
    };
    form.Periodenlaenge[5]->setFocus(Qt::TabFocusReason);
    form.setPeriodPanelVisible(false);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(QApplication::focusWidget(), &form);
    EXPECT_TRUE(form.Panel1->isHidden());
}

TEST_F(WindowTest, AnotherWindowTakingTheActivationIsNoFocusLeave)
{
    int exits = 0;
    form.Periodenlaenge[2]->OnExit = [&] { ++exits; };
    form.Periodenlaenge[2]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(SwitchAwayAndBack(form));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(focusName(), QStringLiteral("Periodenlaenge3"));
    // A real leave, by Tab, does run it.
    QTest::keyClick(form.Periodenlaenge[2], Qt::Key_Tab);
    EXPECT_EQ(exits, 1);
}

TEST_F(WindowTest, EditSelectsAllWhenTabbedIntoNotWhenClicked)
{
    form.Periodenlaenge[0]->setText(QStringLiteral("0.001"));
    form.ce_[3]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.ce_[3], Qt::Key_Tab);
    EXPECT_EQ(form.Periodenlaenge[0]->selectedText(), QStringLiteral("0.001"));
    form.ce_[3]->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(form.Periodenlaenge[0], Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(form.Periodenlaenge[0]->selectedText().isEmpty());
}

TEST_F(WindowTest, EnterClicksOnlyTheFocusedButtonEscapeNone)
{
    int clicks = 0;
    for (ui::TButton* b : form.Nullen_)
        b->OnClick = [&] { ++clicks; };
    form.Nullen_[1]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.Nullen_[1], Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(form.Nullen_[1], Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    form.Periodenlaenge[3]->OnKeyPress = [](char16_t&) {};
    form.Periodenlaenge[3]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.Periodenlaenge[3], Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, KeyReplacedByZeroNeverReachesTheEdit)
{
    ui::TEdit* edit = form.Periodenlaenge[4];
    edit->OnKeyPress = [](char16_t& key) {
        if (key == u'x')
            key = 0;
    };
    edit->setText(QString());
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(edit, QStringLiteral("1x2a"));
    EXPECT_EQ(edit->text(), QStringLiteral("12a"));
}

// ---------------------------------------------------------------- no-op writes

TEST_F(WindowTest, WritingTheSameValueCausesNoRepaint)
{
    PaintCounter counter;
    for (QWidget* w : std::initializer_list<QWidget*>{form.Anzeige[0], form.Fehler[0],
                                                      form.ref_punkt_anfahren[0], form.USB_DEVICE})
        w->installEventFilter(&counter);
    form.setValueCaption(0, "1.000");
    form.setValueFontSize(0, 30);
    form.setStatusColour(0, measure::kStatusRed);
    ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
    // Every paint these changes caused has arrived once none came for a
    // while (no timer runs here, so the while is counted in milliseconds).
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitForPaintsToSettle(counter, [&] { return static_cast<long>(clock.elapsed()); }, 50));
    const long settled = counter.paints;
    for (int i = 0; i < 20; ++i) {
        form.setValueCaption(0, "1.000");
        form.setValueFontSize(0, 30);
        form.setStatusColour(0, measure::kStatusRed);
        form.setRefCaption(0, "Ref1?");
        form.setRefEnabled(0, false);
        form.setHeaderCaption("USB Gerät?");
        form.setPeriodPanelVisible(true);
        QTest::qWait(2);
    }
    EXPECT_EQ(counter.paints, settled);
    form.setValueCaption(0, "1.001");
    EXPECT_TRUE(WaitFor([&] { return counter.paints > settled; }));
}

// ---------------------------------------------------------------- error display

TEST_F(WindowTest, EscapingFailureShowsTheErrorBoxAndEndsOnlyTheHandler)
{
    BoxCloser boxes;
    bool fail = true;
    int started = 0, finished = 0;
    form.Nullen_[0]->OnClick = [&] {
        ++started;
        if (fail)
            throw common::Failure(common::kOverflow);
        ++finished;
    };
    QTest::mouseClick(form.Nullen_[0], Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    const SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, QStringLiteral("Gleitkommaüberlauf."));
    EXPECT_EQ(box.title, QStringLiteral("test_window"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});

    // The program goes on: the window stays, the next events are handled as
    // ever, the same handler's included, and a second failure gets its box.
    EXPECT_TRUE(form.isVisible());
    fail = false;
    QTest::mouseClick(form.Nullen_[0], Qt::LeftButton);
    EXPECT_EQ(finished, 1);
    QTest::keyClicks(form.Periodenlaenge[1], QStringLiteral("5"));
    EXPECT_EQ(form.Periodenlaenge[1]->text(), QStringLiteral("15"));
    fail = true;
    QTest::mouseClick(form.Nullen_[0], Qt::LeftButton);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
