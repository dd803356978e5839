#include "ui/events/one_call_at_a_time.h"

#include <exception>
#include <utility>

namespace ui {

void OneCallAtATime::run(std::function<void()> turn)
{
    if (!holding()) {
        runNow(turn);
        return;
    }
    held_.push_back(std::move(turn));
    // Held while no turn runs: an earlier held turn is showing its failure
    // in a box, and this one follows it at once.
    if (!inTurn_ && !state_.inDeviceCall)
        runHeld();
}

void OneCallAtATime::tick(const std::function<void()>& turn)
{
    if (!inTurn_)
        runNow(turn);
}

void OneCallAtATime::runNow(const std::function<void()>& turn)
{
    const bool outer = inTurn_;
    std::exception_ptr failure;
    inTurn_ = true;
    try {
        turn();
    } catch (...) {
        failure = std::current_exception();
    }
    inTurn_ = outer;
    // What came while the outermost turn ran goes first; that turn's own
    // failure is shown after it, by whoever dispatched the turn.
    if (!outer)
        runHeld();
    if (failure)
        std::rethrow_exception(failure);
}

void OneCallAtATime::runHeld()
{
    while (!inTurn_ && !held_.empty()) {
        const std::function<void()> next = std::move(held_.front());
        held_.pop_front();
        dispatch_([&] { runNow(next); });
    }
}

}  // namespace ui
