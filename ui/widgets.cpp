#include "ui/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <cstdint>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "ui/application.h"

namespace ui {

int PointsToPixels(int points)
{
    // Rounded to nearest, as the platform converts points at 96 dpi.
    return (points * 96 + 36) / 72;
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(QWidget* parent, Qt::Alignment alignment) : QLabel(parent)
{
    setAlignment(alignment | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    autoSize();
}

void TLabel::setFontSize(int points)
{
    if (points == fontSize_)
        return;
    fontSize_ = points;
    QFont f = font();
    f.setPixelSize(PointsToPixels(points));
    setFont(f);
    autoSize();
}

void TLabel::setFontPixelHeight(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    fontSize_ = (pixels * 72 + 48) / 96;
    autoSize();
}

void TLabel::autoSize()
{
    const QSize size = sizeHint();
    QRect r = geometry();
    if (alignment() & Qt::AlignRight)
        r.setLeft(r.right() + 1 - size.width());
    else
        r.setWidth(size.width());
    r.setHeight(size.height());
    setGeometry(r);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Dispatch(OnClick);
    });
}

void TButton::setCaption(const QString& caption)
{
    if (caption != text())
        setText(caption);
}

void TButton::setEnabledState(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // Qt would hand the focus on to the next control; it belongs to the
    // window itself.
    if (!enabled && hasFocus())
        window()->setFocus(Qt::OtherFocusReason);
    setEnabled(enabled);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Enter clicks the button that has the focus (and only that one).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::setTextChecked(const QString& newText)
{
    if (newText != text())
        setText(newText);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The whole text is selected when the edit is entered other than by a
    // click or by its window coming back.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason)
        selectAll();
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a popup taking the activation is no focus leave:
    // the focus comes back to this edit when the window does.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (OnExit)
        Dispatch(OnExit);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (OnKeyPress && typed.size() == 1) {
        char16_t key = typed.front().unicode();
        const bool handled = Dispatch([&] { OnKeyPress(key); });
        // A handler that failed abandons the key press as a whole; one that
        // set the character to 0 drops the key.
        if (!handled || key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TPanel::setColour(const QColor& newColour)
{
    if (newColour == colour())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, newColour);
    setPalette(p);
}

QColor TPanel::colour() const
{
    return palette().color(QPalette::Window);
}

void TPanel::setVisibleState(bool visible)
{
    if (visible == !isHidden())
        return;
    // Hiding the panel that holds the focused edit moves the focus to the
    // window itself; the edit's focus-leave handler runs before we go on.
    if (!visible && isAncestorOf(QApplication::focusWidget()))
        window()->setFocus(Qt::OtherFocusReason);
    setVisible(visible);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(QObject* parent, int intervalMs) : QObject(parent), intervalMs_(intervalMs)
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
        return;
    }
#endif
    fallback_.setInterval(intervalMs);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, [this] { expired(); });
}

TTimer::~TTimer()
{
#ifdef __linux__
    if (fd_ >= 0) {
        delete notifier_;
        close(fd_);
    }
#endif
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    arm(enabled);
}

void TTimer::arm(bool on)
{
#ifdef __linux__
    if (fd_ >= 0) {
        const long ns = on ? intervalMs_ * 1000000L : 0;
        const timespec period{ns / 1000000000L, ns % 1000000000L};
        const itimerspec schedule{period, period};
        timerfd_settime(fd_, 0, &schedule, nullptr);
        // Switched off, an expiry already due is dropped with it.
        std::uint64_t due;
        if (!on)
            while (read(fd_, &due, sizeof due) > 0) {
            }
        return;
    }
#endif
    if (on)
        fallback_.start();
    else
        fallback_.stop();
}

void TTimer::expired()
{
#ifdef __linux__
    // Several expiries missed while the program was busy make one tick.
    std::uint64_t due = 0;
    if (fd_ >= 0 && read(fd_, &due, sizeof due) <= 0)
        return;
#endif
    if (enabled_ && OnTimer)
        Dispatch(OnTimer);
}

}  // namespace ui
