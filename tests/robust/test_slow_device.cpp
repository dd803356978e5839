// A slow device: every read takes 50 ms, five times the poll interval. The
// ticks must still follow each other one at a time, the window must keep
// painting and taking input between them, and closing must end the reads.

#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

#include "live_fixture.h"
#include "qstring_print.h"
#include "ui/description.h"

namespace {

constexpr int kReadMs = 50;

// Notes how many reads the device had seen when an error box opened and when
// it closed again.
class BoxReads : public QObject {
public:
    explicit BoxReads(RecorderControl& library) : library_(library) { qApp->installEventFilter(this); }
    ~BoxReads() override { qApp->removeEventFilter(this); }

    int atOpen = -1;
    int atClose = -1;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QMessageBox*>(watched)) {
            if (event->type() == QEvent::Show && atOpen < 0)
                atOpen = library_.count("sensorwert");
            if (event->type() == QEvent::Hide && atOpen >= 0 && atClose < 0)
                atClose = library_.count("sensorwert");
        }
        return false;
    }

private:
    RecorderControl& library_;
};

class SlowDevice : public LiveWindow {
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        library.setDelayMs(kReadMs);
        // Every tick the timer starts goes through here, so a tick that
        // starts while another is still running shows as a depth of two.
        auto tick = form.Timer1->OnTimer;
        form.Timer1->OnTimer = [this, tick] {
            struct Inside {
                int& running;
                explicit Inside(int& r, int& deepest) : running(r) { deepest = std::max(deepest, ++running); }
                ~Inside() { --running; }
            } inside(ticksRunning_, deepestTicks_);
            if (!duringNextTick_) {
                tick();
                return;
            }
            const std::jthread other(std::exchange(duringNextTick_, {}));  // joined as the tick ends, also by an error
            tick();
        };
    }

    // The most ticks that ever ran at the same time: 1 unless one nested.
    int deepestTicks() const { return deepestTicks_; }

    // Runs `request` on a thread of its own while the next tick runs: it
    // starts as the tick starts, so it most likely comes during the tick's
    // read, and the tick does not hand back to the event loop before it is
    // done. Whatever it posts is therefore queued behind that tick.
    void duringNextTick(std::function<void()> request) { duringNextTick_ = std::move(request); }

    // A click as the window system delivers it: queued, and handled by the
    // event loop whenever it gets round to it.
    static void postClick(QWidget* w)
    {
        const QPointF at = QRectF(w->rect()).center();
        const QPointF global = w->mapToGlobal(at);
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
    }

private:
    int ticksRunning_ = 0;
    int deepestTicks_ = 0;
    std::function<void()> duringNextTick_;
};

TEST_F(SlowDevice, TicksOneAtATimeWhileTheWindowPaintsAndTakesClicks)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, 4));
    settle();
    ASSERT_EQ(shown(0), QStringLiteral("1.500"));

    // A changed reading is painted.
    PaintCounter counter;
    form.Anzeige[0]->installEventFilter(&counter);
    deliver(Reading{}.connected(1, 62170).value(0, 1750).value(1, 4));
    EXPECT_EQ(shown(0), QStringLiteral("1.750"));
    EXPECT_TRUE(WaitFor([&] { return counter.paints > 0; }));

    // A click queued while reads keep coming is handled between two ticks,
    // and the next tick shows its effect.
    const int readsBefore = library.count("sensorwert");
    postClick(form.Nullen_[0]);
    ASSERT_TRUE(WaitFor([&] { return state.nullpunkt[0] != 0.0; }));
    EXPECT_EQ(state.nullpunkt[0], -1.75);
    EXPECT_TRUE(WaitFor([&] { return shown(0) == QStringLiteral("0.000"); }));
    postClick(form.Nullen_[1]);
    EXPECT_TRUE(WaitFor([&] { return shown(1) == QStringLiteral("0.000"); }));

    EXPECT_GT(library.count("sensorwert"), readsBefore);
    EXPECT_EQ(deepestTicks(), 1);
    EXPECT_TRUE(form.Timer1->isEnabled());
}

// The one nested event loop inside a tick: hiding the period-length panel
// takes the focused edit's text, and its error box runs while the tick
// waits. No tick may start inside it: the device is not read while the box
// is open, however long the operator leaves it there.
TEST_F(SlowDevice, ErrorBoxInsideATickStartsNoSecondTick)
{
    const int interval = ui::Form1Window().timerIntervalMs;
    BoxCloser boxes([interval] { EXPECT_TRUE(WaitForTicksOf(interval, 5)); });  // the operator reads it first
    BoxReads reads(library);
    start(Reading{}.connected(0, 0));
    settle();
    ui::TEdit* edit = form.Periodenlaenge[3];
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("x"));
    library.setValues(Reading{}.connected(1, 62166).value(0, 3).v);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("'x' ist kein gültiger Gleitkommawert."));
    ASSERT_TRUE(WaitFor([&] { return reads.atClose >= 0; }));
    EXPECT_GT(reads.atOpen, 0);
    EXPECT_EQ(reads.atClose, reads.atOpen);
    // The tick goes on after the box, and so does polling.
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("3.000"));
    EXPECT_EQ(deepestTicks(), 1);
    EXPECT_TRUE(form.Timer1->isEnabled());
    EXPECT_EQ(boxes.count(), 1u);
}

// The close request comes from another thread, as the window system's does,
// while a tick runs, most likely during its read; it is handled after that
// tick, which has already switched the timer on again.
TEST_F(SlowDevice, CloseDuringSlowReadsClosesOnceAndReadsNoMore)
{
    start(Reading{}.connected(1, 62170).value(0, 1500));
    settle();
    QPointer<ui::TForm1> target(&form);
    duringNextTick([target] {
        QMetaObject::invokeMethod(target, [target] { target->close(); }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_FALSE(form.Timer1->isEnabled());
    // A tick the close left running would have read by the third interval.
    ASSERT_TRUE(WaitForTicksOf(ui::Form1Window().timerIntervalMs, 3));
    EXPECT_EQ(library.count("USBClose"), 1);
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_EQ(deepestTicks(), 1);
}

}  // namespace
