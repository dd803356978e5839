// The small control layer the Win32 window is built from: Windows' own
// STATIC, BUTTON and EDIT controls (so a screen reader reads them like any
// Windows program), a panel class of our own, and the few rules the readout
// relies on.
//
//  - Setting a caption, text, colour, font size, visibility or enabled state
//    to the value it already has does nothing, not even a repaint: the 10 ms
//    tick writes them all on every run.
//  - A label has no say over the mouse: it lies at the bottom of its
//    parent's children, which clip it and so are drawn over its text, and it
//    answers every hit test with HTTRANSPARENT, so clicks and hover on it
//    reach whatever lies beneath. Its hint, if it shows one, belongs to its
//    parent's area under the label.
//  - Labels size themselves to their caption; a right-aligned label keeps
//    its right edge, a left-aligned one its left edge.
//  - When a focused button is disabled, or a panel holding the focused edit
//    is hidden, the focus goes to the window itself, not to the next control.
//  - A control without a colour of its own takes the system's colours when
//    it paints (a switch to a high-contrast theme reaches it); the colours
//    the readout sets stay as it sets them.
//  - An edit's focus-leave event means the focus went to another control of
//    the window (or to the window itself), never that another window or
//    application took it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/controls.h"
#include "ui/description/description.h"
#include "ui/events/dispatch.h"
#include "ui/win32/accessible.h"

namespace ui {

class THints;

// The fonts of the window, made for its dpi, each once and kept while the
// window lives at that dpi, and a memory DC to measure text in them (a
// window's own DC would cost a round trip to the window system on every
// caption).
class FontCache {
public:
    FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    int dpi() const { return dpi_; }
    // Fonts are made for `dpi` from now on. Those made for the old one stay
    // until dropRetired(), when no control draws with them any more.
    void setDpi(int dpi);
    void dropRetired();

    // `font`, whose height is in pixels at 96 dpi, made for dpi().
    HFONT get(const Font& font);
    // The system's hint font made for dpi().
    HFONT hintFont();

    // The width of `text` in `font` and the font's cell height. The font
    // stays selected into the measuring context, with its height noted, for
    // the next text: the eight values are measured in one font every tick.
    SIZE measure(HFONT font, const std::wstring& text);

private:
    struct Entry {
        std::wstring face;
        int height;  // in pixels at dpi_
        bool bold;
        HFONT font;
    };
    std::vector<Entry> fonts_;
    HFONT hint_ = nullptr;
    std::vector<HFONT> retired_;
    int dpi_ = 96;
    HDC measure_;
    HGDIOBJ measureDefault_;     // the context's own font
    HFONT measuring_ = nullptr;  // the font selected into it, if another (never a retired one when it is deleted)
    LONG measuringHeight_ = 0;   // that font's cell height
};

COLORREF ToColorRef(measure::Colour colour);

// A child window of the main window and what it does with the messages that
// Windows sends about it to its parent.
class TControl {
public:
    TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl() = default;

    HWND handle() const { return hwnd_; }
    const std::string& name() const { return name_; }
    const Control& row() const { return *row_; }

    // Puts the control where its row says at the fonts' dpi, with its font
    // made for that dpi.
    virtual void place(FontCache& fonts);

    // The control behind a window handle, or nullptr.
    static TControl* Of(HWND hwnd);

    // WM_COMMAND from this control to its parent.
    virtual void command(WORD) {}
    // WM_CTLCOLORSTATIC for this control: the brush to paint its background
    // with, after setting the colours into `dc`; nullptr for the default.
    virtual HBRUSH colours(HDC) { return nullptr; }

protected:
    void attach(HWND hwnd, const Control& row);

    HWND hwnd_ = nullptr;
    std::string name_;
    const Control* row_ = nullptr;
};

class TLabel : public TControl {
public:
    TLabel(HWND parent, const Control& row, FontCache& fonts, THints& hints);

    // Puts the label beneath all its siblings. Windows stacks a new child
    // beneath those made before it, so this is done once the parent has
    // all its children.
    void lower();

    void setCaption(const std::string& caption);
    std::string caption() const;
    // Font size in points, as the readout sets it.
    void setFontSize(int points);
    int fontSize() const { return fontSize_; }
    // Its own colour, or the system's window text colour of now.
    COLORREF textColour() const;

    HBRUSH colours(HDC dc) override;
    void place(FontCache& fonts) override;

private:
    void autoSize();

    FontCache& fonts_;
    THints& hints_;
    Font font_;  // its height in pixels at 96 dpi
    int fontSize_;
    HFONT hfont_ = nullptr;
    std::wstring caption_;
    std::optional<COLORREF> textColour_;  // none: the system's
    bool rightAligned_;
    int anchorX_;  // at 96 dpi: the left edge, or for a right-aligned label the right edge
    int top_;      // at 96 dpi
    RECT rect_{};  // where the label is, in its parent
    bool hint_ = false;
};

// A button and an edit run their event handlers through their window's
// `dispatch`.
class TButton : public TControl {
public:
    TButton(HWND parent, const Control& row, FontCache& fonts, Dispatch dispatch);

    void setCaption(const std::string& caption);
    std::string caption() const;
    void setEnabledState(bool enabled);
    bool isEnabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

    std::function<void()> OnClick;

    void command(WORD notification) override;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    std::wstring caption_;
    Dispatch dispatch_;
};

class TEdit : public TControl {
public:
    TEdit(HWND parent, const Control& row, FontCache& fonts, Dispatch dispatch);

    void setTextChecked(const std::string& text);
    std::string utf8Text() const;

    std::function<void()> OnExit;
    // Receives the typed character; replacing it by 0 drops the key.
    std::function<void(char16_t& key)> OnKeyPress;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    Dispatch dispatch_;
    std::unique_ptr<AccessibleName> accessibleName_;  // a period-length edit's
};

class TPanel : public TControl {
public:
    TPanel(HWND parent, const Control& row, FontCache& fonts);

    bool setColour(COLORREF colour);  // false: it had that colour already
    // Its own colour, or the system's button face colour of now.
    COLORREF colour() const;
    // The colour of the status panel of channel `ch`, and the name a screen
    // reader gives it (ui/description/accessible_names.h).
    void setStatusColour(int ch, measure::Colour colour);
    void setVisibleState(bool visible);
    bool isVisible() const { return visible_; }
    // What a screen reader calls it: its window text, which a panel does
    // not show.
    void setAccessibleName(const std::string& name);

    void place(FontCache& fonts) override;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void paint();

    std::optional<COLORREF> colour_;  // none: the system's
    std::wstring accessibleName_;
    int bevel_ = 1;  // width of the raised edge, in pixels at the window's dpi
    bool visible_ = true;
};

}  // namespace ui
