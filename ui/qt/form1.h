// The main window on Qt: the controls of ui/description/description.h made
// into Qt widgets, and the binding of each control event to its handler. The
// measurement logic reaches the controls through measure::Controls
// (ui/events/form_controls.h).
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "measure/state.h"
#include "ui/description/description.h"
#include "ui/events/control_events.h"
#include "ui/events/dispatch.h"
#include "ui/events/form_controls.h"
#include "ui/qt/timer.h"
#include "ui/qt/widgets.h"

namespace ui {

class TForm1 : public QWidget, public FormControls<TForm1> {
public:
    explicit TForm1(measure::State& state);

    TLabel* USB_DEVICE;
    std::array<TLabel*, 8> Anzeige;  // value label of channel 1..8
    TTimer* Timer1;
    std::array<TButton*, 8> ref_punkt_anfahren;  // reference button
    std::array<TButton*, 8> Nullen_;             // zero button
    std::array<TButton*, 8> ce_;                 // clear-zero button
    TPanel* Panel12;                             // contact panel
    TLabel *Label12, *Label13, *Label14, *Label15, *Label16, *Label17;
    std::array<TPanel*, 8> Fehler;  // status panel
    TPanel* Panel1;                 // holds the period-length edits
    TLabel* Inkrementwert_label;
    std::array<TEdit*, 8> Periodenlaenge;  // period-length edit

    // Window events; the application binds them to its start-up and shutdown.
    std::function<void()> OnActivate;  // first activation only
    std::function<void()> OnClose;     // a failure keeps the window open

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* create(const Control& c, QWidget* parent);
    void setTabOrder();

    CaptionMetricsCache captionMetrics_;  // of the fonts of the window's labels
    LabelHints labelHints_;
    Dispatch dispatch_;  // through ShowException's box
    Form1Handlers handlers_;
    bool activated_ = false;
    bool closeAccepted_ = false;  // the close turn has run: the window closes
    bool inCloseEvent_ = false;
};

}  // namespace ui
