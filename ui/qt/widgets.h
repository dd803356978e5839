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

#include <functional>

namespace ui {

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, Qt::Alignment alignment);

    void setCaption(const QString& caption);
    // Font size in points, as the readout sets it; the pixel height for
    // the window's own fonts.
    void setFontSize(int points);
    int fontSize() const { return fontSize_; }
    void setFontPixelHeight(int pixels);
    // The hint shown while the mouse rests on the label's own area (not on
    // a control that lies over it).
    void setHint(const QString& hint, int durationMs);
    // The size the caption takes in the label's font: what QLabel's
    // sizeHint() gives for one line of plain text, without laying the text
    // out (the value labels size themselves on every tick, and a layout
    // costs five times as much): the shaped text's advance, widened by the
    // overhang of its last glyph, and the font's line height.
    QSize textSize() const;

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

}  // namespace ui
