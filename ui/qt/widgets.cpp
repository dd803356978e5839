#include "ui/qt/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QtMath>

#include <algorithm>

#include "ui/description.h"
#include "ui/qt/application.h"

namespace ui {

// ---------------------------------------------------------------- TLabel

namespace {

// Shows the hints of the labels of the widget it watches: the mouse passes
// through a label, so the label's parent is asked for the hint.
class LabelHints : public QObject {
public:
    static LabelHints& instance()
    {
        static LabelHints hints;
        return hints;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* parent = static_cast<QWidget*>(watched);
        const auto* help = static_cast<QHelpEvent*>(event);
        // The parent sees the event only where no other control lies under
        // the mouse; a control over the label has its own hint, or none.
        for (QObject* child : parent->children()) {
            auto* label = dynamic_cast<TLabel*>(child);
            if (label && label->isVisible() && !label->toolTip().isEmpty() &&
                label->geometry().contains(help->pos())) {
                QToolTip::showText(help->globalPos(), label->toolTip(), parent, label->geometry(),
                                   label->toolTipDuration());
                return true;
            }
        }
        return false;
    }
};

}  // namespace

TLabel::TLabel(QWidget* parent, Qt::Alignment alignment) : QLabel(parent)
{
    setAlignment(alignment | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lower();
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
    fontSize_ = PixelsToPoints(pixels);
    autoSize();
}

void TLabel::setHint(const QString& hint, int durationMs)
{
    setToolTip(hint);
    setToolTipDuration(durationMs);
    parentWidget()->installEventFilter(&LabelHints::instance());
}

QSize TLabel::textSize() const
{
    const QFontMetricsF metrics(font());
    const QString caption = text();
    qreal width = metrics.horizontalAdvance(caption);
    if (!caption.isEmpty())
        width -= std::min<qreal>(0.0, metrics.rightBearing(caption.back()));
    return {qCeil(width), qCeil(metrics.height())};
}

void TLabel::autoSize()
{
    const QSize size = textSize();
    QRect r = geometry();
    if (alignment() & Qt::AlignRight)
        r.setLeft(r.right() + 1 - size.width());
    else
        r.setWidth(size.width());
    r.setHeight(size.height());
    if (r != geometry())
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

}  // namespace ui
