#include "ui/qt/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ui/description/accessible_names.h"
#include "ui/description/description.h"

namespace ui {

// ---------------------------------------------------------------- TLabel

bool LabelHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* parent = static_cast<QWidget*>(watched);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The parent sees the event only where no other control lies under
    // the mouse; a control over the label has its own hint, or none.
    for (QObject* child : parent->children()) {
        auto* label = dynamic_cast<TLabel*>(child);
        if (label && label->isVisible() && !label->toolTip().isEmpty() && label->geometry().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), label->toolTip(), parent, label->geometry(),
                               label->toolTipDuration());
            return true;
        }
    }
    return false;
}

const CaptionMetrics& CaptionMetricsCache::of(const QFont& font)
{
    const QString key = font.key();
    for (const auto& [k, metrics] : known_)
        if (k == key)
            return *metrics;
    known_.emplace_back(key, std::make_unique<CaptionMetrics>(font));
    return *known_.back().second;
}

CaptionMetrics::CaptionMetrics(const QFont& font)
{
    const QFontMetricsF metrics(font);
    lineHeight_ = qCeil(metrics.height());
    for (std::size_t i = 0; i < kChars.size(); ++i) {
        advance_[i] = metrics.horizontalAdvance(kChars[i]);
        overhang_ = std::max(overhang_, -metrics.rightBearing(kChars[i]));
    }
    // Any two of the characters side by side take exactly their two
    // advances, or shaping must decide.
    kernFree_ = true;
    for (std::size_t a = 0; a < kChars.size() && kernFree_; ++a)
        for (std::size_t b = 0; b < kChars.size() && kernFree_; ++b) {
            const QChar pair[] = {QChar(kChars[a]), QChar(kChars[b])};
            kernFree_ = metrics.horizontalAdvance(QString(pair, 2)) == advance_[a] + advance_[b];
        }
}

qreal CaptionMetrics::numberWidth(const QString& caption) const
{
    if (!kernFree_)
        return -1;
    qreal width = 0;
    for (const QChar c : caption) {
        const std::size_t i = kChars.find(c.unicode());
        if (i == std::u16string_view::npos)
            return -1;
        width += advance_[i];
    }
    return caption.isEmpty() ? 0 : width + overhang_;
}

TLabel::TLabel(QWidget* parent, Qt::Alignment alignment, CaptionMetricsCache& metrics)
    : QLabel(parent), metricsOfFonts_(metrics)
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

void TLabel::setCaption(const std::string& caption) { setCaption(QString::fromStdString(caption)); }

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

void TLabel::setHint(const QString& hint, int durationMs, LabelHints& hints)
{
    setToolTip(hint);
    setToolTipDuration(durationMs);
    parentWidget()->installEventFilter(&hints);
}

QSize TLabel::textSize() const
{
    if (metrics_ == nullptr)
        metrics_ = &metricsOfFonts_.of(font());
    const QString caption = text();
    qreal width = metrics_->numberWidth(caption);
    if (width < 0) {
        const QFontMetricsF metrics(font());
        width = metrics.horizontalAdvance(caption);
        if (!caption.isEmpty())
            width -= std::min<qreal>(0.0, metrics.rightBearing(caption.back()));
    }
    return {qCeil(width), metrics_->lineHeight()};
}

void TLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        metrics_ = nullptr;
    QLabel::changeEvent(event);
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
    // At a fixed size a new caption asks the parent for no new layout (it
    // has none to do), which spares an event per label and tick.
    if (r.size() != minimumSize() || r.size() != maximumSize())
        setFixedSize(r.size());
    if (r.topLeft() != pos())
        move(r.topLeft());
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget* parent, Dispatch dispatch) : QPushButton(parent), dispatch_(std::move(dispatch))
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            dispatch_(OnClick);
    });
}

void TButton::setCaption(const QString& caption)
{
    if (caption != text())
        setText(caption);
}

void TButton::setCaption(const std::string& caption) { setCaption(QString::fromStdString(caption)); }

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

TEdit::TEdit(QWidget* parent, Dispatch dispatch) : QLineEdit(parent), dispatch_(std::move(dispatch)) {}

void TEdit::setTextChecked(const QString& newText)
{
    if (newText != text())
        setText(newText);
}

void TEdit::setTextChecked(const std::string& newText) { setTextChecked(QString::fromStdString(newText)); }

std::string TEdit::utf8Text() const { return text().toStdString(); }

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The whole text is selected when the edit is entered other than by a
    // click or by its window coming back.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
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
        dispatch_(OnExit);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (OnKeyPress && typed.size() == 1) {
        char16_t key = typed.front().unicode();
        const bool handled = dispatch_([&] { OnKeyPress(key); });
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

bool TPanel::setColour(const QColor& newColour)
{
    if (newColour == colour())
        return false;
    QPalette p = palette();
    p.setColor(QPalette::Window, newColour);
    setPalette(p);
    return true;
}

QColor TPanel::colour() const { return palette().color(QPalette::Window); }

void TPanel::setStatusColour(int ch, measure::Colour colour)
{
    if (setColour(QColor(colour.r, colour.g, colour.b)))
        setAccessibleName(QString::fromStdString(StatusName(ch, colour)));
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
