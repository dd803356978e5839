// The device library is called one call at a time, and never after USBClose.
//
// The library is a black box: one that shows a box of its own (a firmware
// warning, a lost connection) or waits while it lets window messages through
// runs a message loop inside sensorwert, install, Ref_punkt_anfahren or
// USBClose, and that loop hands the window's events back to the program
// while the call is still on the stack. Were they handled there, a click on
// a zero button would act on a reading the library is still writing, a
// reference button or a close would call the library inside its own call,
// and a close would be followed by the rest of the tick that was reading.
//
// So every event handler of the window runs as a turn. An event that comes
// while the library is inside a call (measure::State::inDeviceCall) is held,
// and the held events run when the turn that made the call has ended (a
// zero clicked inside a read then acts on the reading as the tick showed
// it), in the order they came, each once; a failure of one is shown in its
// box and the next still runs. A tick that comes while another turn is in
// progress is dropped instead: the next tick reads.
//
// Outside a device call a turn may still run inside another: a tick that
// hides the period-length panel moves the focus out of its edit, and that
// edit's focus leave runs there, before the tick goes on.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "measure/state.h"
#include "ui/events/dispatch.h"

namespace ui {

class OneCallAtATime {
public:
    // `dispatch` runs the held turns and shows their failures.
    OneCallAtATime(const measure::State& state, Dispatch dispatch) : state_(state), dispatch_(std::move(dispatch)) {}

    // Whether a turn asked for now would be held: the library is inside a
    // call, or held turns are still waiting while no turn runs (one of them
    // is showing its failure in a box).
    bool holding() const { return state_.inDeviceCall || (!inTurn_ && !held_.empty()); }

    // Runs `turn` now, or holds it (see holding()). A failure of a turn run
    // now leaves this function, as it would leave the handler; a held
    // turn's failure is shown when it runs.
    void run(std::function<void()> turn);

    // Runs a tick now, unless another turn is in progress.
    void tick(const std::function<void()>& turn);

    // The window's Dispatch, for the turns that are dispatched from here.
    const Dispatch& dispatch() const { return dispatch_; }

private:
    void runNow(const std::function<void()>& turn);
    void runHeld();

    const measure::State& state_;
    Dispatch dispatch_;
    bool inTurn_ = false;
    std::deque<std::function<void()>> held_;
};

}  // namespace ui
