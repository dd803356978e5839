// What the main window is, independent of any toolkit: every control's kind,
// name, parent, place, size, font, colours, caption, alignment, hint, enabled
// state and tab position, and which operation of the readout reaches it.
//
// The Qt front end (ui/qt) and the Win32 front end (ui/win32) each build their
// controls from these rows and nothing else, so a position or a caption is
// written once, here.
//
// Units: pixels on a screen of 96 pixels per inch, relative to the client area
// of the control's parent. Every control is fixed to its parent's top left
// corner; nothing moves or stretches when the window changes size.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/controls.h"

namespace ui {

enum class Kind {
    Label,  // a text without a window of its own: lies beneath every other
            // control of its parent, takes no focus and no mouse action
    Button,
    Edit,   // single line
    Panel,  // a rectangle with a raised bevel of 1 pixel; may hold controls
};

enum class Align { Left, Right };

struct Font {
    const char* face = nullptr;  // nullptr: the window's font
    int height = 0;              // character height in pixels
    bool bold = false;
};

// What a control is for: which measure::Controls operation reaches it, and
// which handler its events are bound to.
enum class Role {
    Plain,         // nothing after creation (contact details, panel captions)
    Header,        // USB_DEVICE: the header line
    Value,         // AnzeigeN: caption and font size
    Status,        // FehlerN: colour
    Reference,     // ref_punkt_anfahrenN: caption, enabled; click
    Zero,          // Nullen_N: click
    Clear,         // ce_N: click
    PeriodPanel,   // Panel1: visible
    PeriodLength,  // PeriodenlaengeN: text; focus leave, key press
};

struct Control {
    std::string name{};
    Kind kind = Kind::Label;
    Role role = Role::Plain;
    int channel = -1;                              // 0..7 for the controls of a channel row, else -1
    std::string parent{};                          // name of the holding panel; empty: the window
    int left = 0, top = 0, width = 0, height = 0;  // a label's size is that of its first caption
    std::string caption{};                         // UTF-8
    Font font{};                                   // none: the window's
    std::optional<measure::Colour> textColour{};   // none: the system's window text
    std::optional<measure::Colour> colour{};       // panels; none: the button face
    Align align = Align::Left;
    std::string hint{};     // empty: none
    bool showHint = false;  // false: the hint is never shown
    bool enabled = true;
    int tabOrder = -1;  // position among the parent's children; -1 for labels
};

struct Window {
    std::string name;
    std::string title;
    int clientWidth, clientHeight;  // when not maximised
    Font font;                      // for every control without a font of its own
    int hintDelayMs;                // the mouse rests this long before a hint shows
    int hintDurationMs;             // and it shows this long
    int timerIntervalMs;            // Timer1
};

// The window itself: opens maximised, sizeable, in the button-face colour.
const Window& Form1Window();

// Every control of the window, parents before their children, in the order
// the window declares them.
const std::vector<Control>& Form1Controls();

// The row of the control called `name`; throws std::out_of_range if none is.
const Control& ControlNamed(std::string_view name);

// The children of `parent` (empty: the window), by ascending tab position;
// labels, which have none, last, in declaration order.
std::vector<const Control*> ChildrenInTabOrder(std::string_view parent);

// The path of the Tab key when every control can take the focus: the
// window's children by tab position, a panel handing on to its own children
// in their tab order. Only buttons and edits take the focus; a front end
// skips the ones that are disabled or hidden at that moment.
std::vector<const Control*> TabChain();

// Font heights in pixels for point sizes at 96 pixels per inch, and back,
// both rounded to nearest as the platform converts them.
int PointsToPixels(int points);
int PixelsToPoints(int pixels);

}  // namespace ui
