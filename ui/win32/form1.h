// The main window on Windows: the controls of ui/description/description.h
// made into Windows' own controls, and the binding of each control event to
// its handler. The measurement logic reaches the controls through
// measure::Controls (ui/events/form_controls.h).
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measure/state.h"
#include "ui/description/description.h"
#include "ui/events/control_events.h"
#include "ui/events/dispatch.h"
#include "ui/events/form_controls.h"
#include "ui/win32/accessible.h"
#include "ui/win32/widgets.h"
#include "ui/win32/hints.h"
#include "ui/win32/timer.h"

namespace ui {

class TForm1 : public FormControls<TForm1> {
public:
    explicit TForm1(measure::State& state);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const { return hwnd_; }
    // The window that `hwnd` (the window itself or one of its controls)
    // belongs to, or nullptr.
    static TForm1* Of(HWND hwnd);

    // Shows the window maximised and brings it to the front, which
    // activates it.
    void show();
    // Shows the window minimised, not activated, as a start asked for it (a
    // shortcut set to "Minimised", start /min): the first activation waits
    // until the operator restores it, and then it opens maximised.
    void showMinimised();
    // What the window does with a message of its own before it is
    // dispatched: mouse messages go to the hints as well, and the Tab key
    // moves the focus along the window's tab path. Returns whether `msg` has
    // been handled here (the Tab key) and goes no further.
    bool preTranslate(const MSG& msg);

    TLabel* USB_DEVICE = nullptr;
    std::array<TLabel*, 8> Anzeige{};  // value label of channel 1..8
    std::unique_ptr<TTimer> Timer1;
    std::array<TButton*, 8> ref_punkt_anfahren{};  // reference button
    std::array<TButton*, 8> Nullen_{};             // zero button
    std::array<TButton*, 8> ce_{};                 // clear-zero button
    TPanel* Panel12 = nullptr;                     // contact panel
    TLabel *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    TLabel *Label15 = nullptr, *Label16 = nullptr, *Label17 = nullptr;
    std::array<TPanel*, 8> Fehler{};  // status panel
    TPanel* Panel1 = nullptr;         // holds the period-length edits
    TLabel* Inkrementwert_label = nullptr;
    std::array<TEdit*, 8> Periodenlaenge{};  // period-length edit

    // Every control, by the name the description gives it; nullptr if none.
    TControl* control(std::string_view name) const;
    // The dots per inch the window is laid out for.
    int dpi() const { return fonts_.dpi(); }
    // The tool tip that shows the controls' hints.
    HWND hintsHandle() const { return hints_.handle(); }

    // Window events; the application binds them to its start-up and shutdown.
    std::function<void()> OnActivate;  // first activation only
    std::function<void()> OnClose;     // a failure keeps the window open

    // Runs the window's event handlers; a failure shows in the window's
    // error box (ui/win32/error_box.h).
    const Dispatch& dispatch() const { return dispatch_; }
    // The error type's message dialog, modal to this window.
    void showErrorMessage(const std::string& text);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void activated(bool minimised);
    void close();

    void createChildren(const std::string& parentName, HWND parent);
    // Fonts and places for `dpi`, the window in `suggested` (WM_DPICHANGED).
    void rescale(int dpi, const RECT& suggested);
    // Every control and the window's frame drawn anew.
    void repaintAll();
    void focusNext(bool backwards);
    void showFocusCues();

    ComApartment com_;   // for the controls' accessible names; the last to go
    Dispatch dispatch_;  // through the error box owned by this window
    Form1Handlers handlers_;
    HWND hwnd_ = nullptr;
    HICON icon_ = nullptr;
    FontCache fonts_;
    THints hints_;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<HWND> tabPath_;  // the buttons and edits in tab order
    HWND focusBeforeDeactivation_ = nullptr;
    bool activated_ = false;
    bool closed_ = false;
};

}  // namespace ui
