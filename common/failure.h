// The one failure type of the program.
//
// The program raises no error of its own: every failure it can meet comes from
// the platform (floating-point rules, number conversion) or from the device
// library, and carries the platform's German message. A failure escaping an
// event handler ends that handler and is shown in the application's error box.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace common {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// The platform's texts for the three floating-point failures.
inline constexpr const char* kInvalidOp = "Ungültige Gleitkommaoperation";
inline constexpr const char* kOverflow = "Gleitkommaüberlauf";
inline constexpr const char* kZeroDivide = "Gleitkommadivision durch Null";

// The conversion error of StrToFloat; %s is the text that was converted.
inline constexpr const char* kConvertError = "'%s' ist kein gültiger Gleitkommawert";

// The message of a failure: its own text, "Zu wenig Arbeitsspeicher" when
// memory ran out, "Unbekannter Fehler" for anything that is no exception.
std::string FailureMessage(const std::exception_ptr& failure);

}  // namespace common
