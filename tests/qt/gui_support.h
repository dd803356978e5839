// Helpers for the window tests: waiting for the event loop, and answering the
// modal boxes the program opens, as an operator would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "ui/qt/paint_counter.h"

using ui::PaintCounter;

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
};

// Processes events until pred holds or timeoutMs passes; returns pred().
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

// Lets the event loop run until a timer of its own has fired `count` times,
// `intervalMs` apart. A tick of any other timer of that interval in the same
// loop has come by then, so this is the later event to wait for when a test
// shows that a timer which should be off ticks no more: the ticks count in
// the loop's own passes, however slowly a loaded machine runs it. Returns
// false if they never come within timeoutMs.
inline bool WaitForTicksOf(int intervalMs, int count, int timeoutMs = 5000)
{
    QTimer later;
    later.setTimerType(Qt::PreciseTimer);
    later.setInterval(intervalMs);
    int ticks = 0;
    QObject::connect(&later, &QTimer::timeout, [&ticks] { ++ticks; });
    later.start();
    return WaitFor([&ticks, count] { return ticks >= count; }, timeoutMs);
}

// Waits until the paints have stopped: none arrived while `clock` went on
// by `quiet` (ticks, reads, milliseconds: whatever the caller counts in).
// Returns false if they never stop within timeoutMs.
inline bool WaitForPaintsToSettle(const PaintCounter& counter, const std::function<long()>& clock, long quiet,
                                  int timeoutMs = 5000)
{
    long paints = counter.paints;
    long since = clock();
    return WaitFor(
        [&] {
            if (counter.paints != paints) {
                paints = counter.paints;
                since = clock();
            }
            return clock() - since >= quiet;
        },
        timeoutMs);
}

// Activates another window and then `window` again, as an operator who
// switches to another program and back. Returns whether both activations
// took place.
inline bool SwitchAwayAndBack(QWidget& window)
{
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// While it lives, every modal message box that opens is recorded and closed
// with its OK button shortly after, from inside the box's own event loop;
// `whileOpen`, if given, runs there first, as anything else the operator or
// the system might do while the box is open.
class BoxCloser {
public:
    explicit BoxCloser(std::function<void()> whileOpen = {}) : whileOpen_(std::move(whileOpen))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeActiveBox(); });
        timer_.start();
    }

    const std::vector<SeenBox>& seen() const { return seen_; }
    std::size_t count() const { return seen_.size(); }

private:
    void closeActiveBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        SeenBox s{box->windowTitle(), box->text(), box->icon(), {}};
        for (QAbstractButton* b : box->buttons())
            s.buttons << b->text();
        seen_.push_back(s);
        if (whileOpen_)
            whileOpen_();
        box->button(QMessageBox::Ok)->click();
    }

    std::function<void()> whileOpen_;
    QTimer timer_;
    std::vector<SeenBox> seen_;
};
