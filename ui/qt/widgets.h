// The small control layer the Qt window is built from: Qt's standard widgets
// (so a screen reader reads them like any Qt program) with the few rules the
// readout relies on.
//
//  - Setting a caption, text, colour, font size, visibility or enabled state
//    to the value it already has does nothing, not even a repaint: the 10 ms
//    tick writes them all on every run.
//  - A label has no say over the mouse: it lies beneath every other control
//    of its parent, which draw over its text and get every click and hover
//    on their area. Its hint, if it shows one, is shown by its parent.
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

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "measure/controls.h"
#include "ui/events/dispatch.h"

namespace ui {

// What a label needs of its font to size itself: the line height, and the
// widths of number texts without shaping them each time. In a font where no
// two characters of a number text kern, such a text is as wide as the sum
// of its characters' advances, widened by the most any of them reaches past
// its advance (the 4 of Arial bold by a pixel): whatever its last digit, the
// text fits, and a moving value keeps its label's size while its number of
// digits stays, so the label is neither resized nor moved on every tick.
// Taken once per font (CaptionMetricsCache) and shared by all labels of a
// window in that font.
class CaptionMetrics {
public:
    explicit CaptionMetrics(const QFont& font);

    int lineHeight() const { return lineHeight_; }
    // The width of a number caption, or -1 when it must be shaped to tell.
    qreal numberWidth(const QString& caption) const;

private:
    static constexpr std::u16string_view kChars = u"0123456789,.-+E";

    int lineHeight_ = 0;
    bool kernFree_ = false;
    std::array<qreal, kChars.size()> advance_{};
    qreal overhang_ = 0;  // the most any of the characters reaches past its advance
};

// The caption metrics of the fonts the labels of one window use: a handful
// (the value fonts in two sizes, the others), each taken once and kept as
// long as the window. The window owns it; its labels only read it while
// they size themselves, never while they are destroyed.
class CaptionMetricsCache {
public:
    const CaptionMetrics& of(const QFont& font);

private:
    std::vector<std::pair<QString, std::unique_ptr<CaptionMetrics>>> known_;
};

// Shows the hints of the labels of the widgets it watches: the mouse passes
// through a label, so the label's parent is asked for the hint. One per
// window, which owns it; a label with a hint has its parent watched.
class LabelHints : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, Qt::Alignment alignment, CaptionMetricsCache& metrics);

    void setCaption(const QString& caption);
    void setCaption(const std::string& caption);  // UTF-8
    // Font size in points, as the readout sets it; the pixel height for
    // the window's own fonts.
    void setFontSize(int points);
    int fontSize() const { return fontSize_; }
    void setFontPixelHeight(int pixels);
    // The hint shown while the mouse rests on the label's own area (not on
    // a control that lies over it), shown by the window's `hints`.
    void setHint(const QString& hint, int durationMs, LabelHints& hints);
    // The size the caption takes in the label's font, found without laying
    // the text out (the value labels size themselves on every tick): what
    // QLabel's sizeHint() gives for one line of plain text, the text's
    // advance widened by the overhang of its last glyph, and the font's line
    // height. A number caption is not even shaped, and takes the width its
    // widest last digit would (CaptionMetrics), at most a pixel or so more.
    QSize textSize() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void autoSize();
    int fontSize_ = 0;
    CaptionMetricsCache& metricsOfFonts_;
    mutable const CaptionMetrics* metrics_ = nullptr;  // of the current font
};

// A button and an edit run their event handlers through their window's
// `dispatch`.
class TButton : public QPushButton {
public:
    TButton(QWidget* parent, Dispatch dispatch);

    void setCaption(const QString& caption);
    void setCaption(const std::string& caption);  // UTF-8
    void setEnabledState(bool enabled);

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dispatch dispatch_;
};

class TEdit : public QLineEdit {
public:
    TEdit(QWidget* parent, Dispatch dispatch);

    void setTextChecked(const QString& text);
    void setTextChecked(const std::string& text);  // UTF-8
    std::string utf8Text() const;

    std::function<void()> OnExit;
    // Receives the typed character; replacing it by 0 drops the key.
    std::function<void(char16_t& key)> OnKeyPress;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dispatch dispatch_;
};

class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent);

    // True when the colour changed.
    bool setColour(const QColor& colour);
    QColor colour() const;
    // The colour of the status panel of channel `ch`, and the name a screen
    // reader gives it (ui/description/accessible_names.h).
    void setStatusColour(int ch, measure::Colour colour);
    void setVisibleState(bool visible);
};

}  // namespace ui
