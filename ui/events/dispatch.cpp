/*
 * Turns whatever a handler throws into a shown failure and a false result.
 */
#include "ui/events/dispatch.h"

namespace ui {

bool Dispatch::operator()(const std::function<void()>& handler) const
{
    try {
        handler();
        return true;
    } catch (...) {
        show_(std::current_exception());
        return false;
    }
}

}  // namespace ui
