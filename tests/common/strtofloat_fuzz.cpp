// libFuzzer target for the number parser. The first byte picks the decimal
// separator, the rest is the text. Checks: no crash or sanitizer report; only
// the two messages; acceptance and value agree with the separate decoding;
// an accepted value reads back from its own fixed-point text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/failure.h"
#include "common/numbers.h"
#include "reference_decode.h"

namespace {

[[noreturn]] void fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B', U'e'};
    const char32_t sep = kSeparators[data[0] % 4];
    common::TFormatSettings settings;
    settings.DecimalSeparator = sep;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    long double extended = 0;
    const bool accepted = common::TextToExtended(text, extended, settings);
    // The regular expression recurses per character: compare on short texts.
    if (text.size() <= 200 && sep != U'e') {
        const auto reference = velmorix_test::referenceDecode(text, sep);
        if (accepted != reference.has_value())
            fail();
        if (accepted && !(extended == *reference && std::signbit(extended) == std::signbit(*reference)))
            fail();
    }

    double value = 0;
    try {
        value = common::StrToFloat(text, settings);
    } catch (const common::Failure& f) {
        const std::string message = f.what();
        const std::string conversion = "'" + text + "' ist kein gültiger Gleitkommawert";
        if (message != conversion.c_str() && message != common::kOverflow)
            fail();
        return 0;
    }
    if (!accepted || std::isnan(value) || std::isinf(value))
        fail();

    // Its fixed-point text with 2 decimals (or the 18-digit general text for
    // huge values) reads back within half a unit of the last decimal, plus
    // the 18-digit cut and the parse's own rounding.
    if (sep != U'e') {
        const std::string shown = common::FloatToStrF(value, 18, 2, settings);
        const double again = common::StrToFloat(shown, settings);
        if (std::fabs(again - value) > 0.005000001 + std::fabs(value) * 1e-15)
            fail();
        if (std::fabs(value) >= 0.005000001 && std::signbit(again) != std::signbit(value))
            fail();
    }
    return 0;
}
