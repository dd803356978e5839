// What the window suites need from a front end, and nothing more: the real
// window of one toolkit, driven as an operator drives it (real clicks, keys
// and mouse moves through the window system) and read back by the names of
// ui/description/description.h. tests/window/qt_driver.cpp and win32_driver.cpp answer
// it (their common part: form_driver.h); the suites (window_suite.cpp; the
// activation suites over activation_fixture.h, one per library beside the
// program; the live ones over live_fixture.h: display, commands, one call
// at a time, device faults, slow device, plug cycles, locale change) are written once
// against it and built into test programs of each toolkit.
//
// Places and sizes are pixels relative to the client area of the control's
// parent, as the description gives them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measure/controls.h"
#include "measure/state.h"

namespace windowtest {

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    bool operator==(const Place&) const = default;
};

// The font a control draws with, as the toolkit was asked for it.
struct FontSeen {
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
    bool operator==(const FontSeen&) const = default;
};

enum class Key { Tab, Return, Escape, Backspace };

// A modal message box as it was seen before it was answered.
struct SeenBox {
    std::string title;
    std::string text;
    bool errorIcon = false;
    std::vector<std::string> buttons;
};

// While it lives, every modal message box that opens is recorded and closed
// with its OK button shortly after, from inside the box's own loop;
// `whileOpen`, if given, runs there first.
class Boxes {
public:
    virtual ~Boxes() = default;
    virtual const std::vector<SeenBox>& seen() const = 0;
    std::size_t count() const { return seen().size(); }
};

// Counts what makes any control of the window draw itself anew while it
// lives.
class Redraws {
public:
    virtual ~Redraws() = default;
    virtual long count() const = 0;
};

class Driver {
public:
    virtual ~Driver() = default;

    // ------------------------------------------------------------ the window
    // The operations the measurement logic writes through.
    virtual measure::Controls& controls() = 0;
    // Binds the window's events to the program's start-up and shutdown, as
    // the program does.
    virtual void bindWindowEvents(measure::State& state) = 0;
    // Shows the window and waits until it is active; false if it never is.
    virtual bool show() = 0;
    // Shows the window and returns at once (on Windows after the activation
    // that showing it brings, on Qt before it): whatever the activation
    // does, a box of its own included, runs as the program runs it.
    virtual void showOnly() = 0;
    // Asks the window to close as its close button does, at once.
    virtual void close() = 0;
    // The same request, queued as the window system's for the event loop;
    // from any thread.
    virtual void requestClose() = 0;
    // Runs the event loop until the window has closed; false if it has not
    // within a while.
    virtual bool waitClosed() = 0;
    virtual bool isOpen() const = 0;
    // The window's size changed by the operator, away from maximised.
    virtual bool resize(int width, int height) = 0;
    virtual std::string title() const = 0;
    virtual bool hasIcon() const = 0;
    // Another window is activated and then this one again, as an operator
    // who switches to another program and back; true once the window has
    // handled its activation again.
    virtual bool switchAwayAndBack() = 0;
    // The program's name, the title of its error boxes.
    virtual std::string programName() const = 0;
    virtual bool timerEnabled() const = 0;
    // The user's number settings change to `decimal` ('.' or ',') as the
    // decimal separator, and the window is told as the system tells it (Qt:
    // the locale change event; Windows: WM_SETTINGCHANGE "intl"). They are
    // put back as they were when the driver goes. False where this machine
    // cannot make them.
    virtual bool changeDecimalSeparator(char32_t decimal) = 0;
    // The window's close handler; one that throws refuses the close.
    virtual void setOnClose(std::function<void()> onClose) = 0;
    // Timer1's handler replaced by `around`, which is handed the handler it
    // replaces to run (or not) as it likes.
    virtual void aroundTick(std::function<void(const std::function<void()>& tick)> around) = 0;

    // ------------------------------------------------------------ controls
    virtual bool exists(const std::string& name) const = 0;
    virtual Place place(const std::string& name) const = 0;
    // A label's or button's caption, an edit's text.
    virtual std::string text(const std::string& name) const = 0;
    virtual bool enabled(const std::string& name) const = 0;
    virtual bool visible(const std::string& name) const = 0;
    virtual FontSeen font(const std::string& name) const = 0;
    // A panel's colour, a label's text colour.
    virtual measure::Colour colour(const std::string& name) const = 0;
    // The point size a value label was last given.
    virtual int valueFontSize(int ch) const = 0;
    // Pixels of `colour` inside the control's area as the window shows it
    // now, `inset` pixels in from each edge.
    virtual int pixelsOf(const std::string& name, measure::Colour colour, int inset) = 0;
    // The control's name and value as a screen reader reads them through
    // the toolkit's accessibility interface.
    virtual std::string accessibleName(const std::string& name) const = 0;
    virtual std::string accessibleValue(const std::string& name) const = 0;
    // The time the mouse rests before a hint shows, and how long it shows.
    virtual int hintDelayMs() const = 0;
    virtual int hintDurationMs() const = 0;

    // ------------------------------------------------------------ handlers
    virtual void onClick(const std::string& button, std::function<void()> handler) = 0;
    virtual void onExit(const std::string& edit, std::function<void()> handler) = 0;
    virtual void onKeyPress(const std::string& edit, std::function<void(char16_t&)> handler) = 0;

    // ------------------------------------------------------------ input
    // The control with the keyboard focus: its name, "Form1" for the window
    // itself, "" for none of the window's.
    virtual std::string focused() const = 0;
    virtual void setFocus(const std::string& name) = 0;
    virtual void selectAll(const std::string& edit) = 0;
    // A key pressed and released (with Shift held) where the focus is.
    virtual void press(Key key, bool shift = false) = 0;
    // Characters typed where the focus is (UTF-8).
    virtual void type(const std::string& text) = 0;
    // A left click at the control's centre, through the window, which finds
    // the control under the pointer.
    virtual void click(const std::string& name) = 0;
    // The same click queued as the window system queues the operator's, and
    // handled whenever the event loop gets round to it.
    virtual void postClick(const std::string& name) = 0;
    // The mouse put on the control's centre, and far away from the window.
    virtual void hover(const std::string& name) = 0;
    virtual void moveMouseAway() = 0;
    // The hint showing now; empty if none.
    virtual std::string visibleHint() const = 0;
    // The selection of an edit: its first and one past its last character.
    virtual std::pair<int, int> selection(const std::string& edit) const = 0;

    // ------------------------------------------------------------ the loop
    // Runs the event loop until pred holds or timeoutMs passes; returns pred().
    virtual bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000) = 0;
    // Runs the event loop for a while (a device library's own loop inside a
    // call, say).
    virtual void pump(int ms) = 0;
    // Runs the event loop until a timer of Timer1's interval, started now,
    // has fired `count` times; false if it has not within a while. A tick of
    // Timer1, were it on, has come by then, however slowly a loaded machine
    // runs the loop: the later event to wait for to show that no tick comes.
    virtual bool waitIntervals(int count) = 0;
    // Runs the event loop until the changes made so far have been drawn.
    virtual bool settleRedraws() = 0;
    virtual std::unique_ptr<Redraws> countRedraws() = 0;
    virtual std::unique_ptr<Boxes> answerBoxes(std::function<void()> whileOpen = {}) = 0;
};

// The window of this program's toolkit, over `state`.
std::unique_ptr<Driver> MakeDriver(measure::State& state);

}  // namespace windowtest
