// The small control layer the window is built from: Qt's standard widgets
// (so a screen reader reads them like any Qt program) with the few rules the
// readout relies on.
//
//  - Setting a caption, text, colour, font size, visibility or enabled state
//    to the value it already has does nothing, not even a repaint: the 10 ms
//    tick writes them all on every run.
//  - Labels size themselves to their caption; a right-aligned label keeps
//    its right edge, a left-aligned one its left edge.
//  - When a focused button is disabled, or a panel holding the focused edit
//    is hidden, the focus goes to the window itself, not to the next control.
//  - An edit's focus-leave event means the focus went to another control of
//    the window (or to the window itself), never that another window or
//    application took the activation.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

namespace ui {

// Font sizes are given in points for a screen of 96 pixels per inch; the
// layout is in pixels, so fonts are set by their pixel height.
int PointsToPixels(int points);

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, Qt::Alignment alignment);

    void setCaption(const QString& caption);
    void setFontSize(int points);
    int fontSize() const { return fontSize_; }
    void setFontPixelHeight(int pixels);

private:
    void autoSize();
    int fontSize_ = 0;
};

class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    void setCaption(const QString& caption);
    void setEnabledState(bool enabled);

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

    void setTextChecked(const QString& text);

    std::function<void()> OnExit;
    // Receives the typed character; replacing it by 0 drops the key.
    std::function<void(char16_t& key)> OnKeyPress;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent);

    void setColour(const QColor& colour);
    QColor colour() const;
    void setVisibleState(bool visible);
};

// A message-driven timer: switching it on starts a fresh interval, and it
// delivers no tick while off. Its ticks come through the event loop like any
// other event, so a tick never interrupts a handler.
//
// On Linux it waits on a timerfd, to the microsecond: Qt's own timers round
// the remaining wait up to whole milliseconds each time the event loop goes
// to sleep, so a repaint that follows a tick would lengthen every interval.
// Elsewhere it is a precise QTimer.
class TTimer : public QObject {
public:
    TTimer(QObject* parent, int intervalMs);
    ~TTimer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    std::function<void()> OnTimer;

private:
    void arm(bool on);
    void expired();

    int intervalMs_;
    bool enabled_ = false;
    int fd_ = -1;  // the timerfd, or -1 where the QTimer serves
    QSocketNotifier* notifier_ = nullptr;
    QTimer fallback_;
};

}  // namespace ui
