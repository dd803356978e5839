/*
 * Catches whatever a handler throws, has it shown, then returns false.
 */
#include "ui/dispatch.h"

namespace ui {

bool Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

}  // namespace ui
