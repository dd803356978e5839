/*
 * Rethrows the exception so that the catch clauses pick the text by type.
 */
#include "common/failure.h"

#include <new>

namespace common {

std::string FailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        // Caught ahead of its base std::exception, which would give the library's text.
        return "Zu wenig Arbeitsspeicher";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

}  // namespace common
