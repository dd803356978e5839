/*
 * Turns the command line into an Options value and works out which library file to load.
 * ParseOptions walks the arguments once, passes numeric values through the range-checking helpers,
 * and stops at the first bad one with a message. On Windows the child process parses the same
 * arguments again, so the result should depend on nothing but them. LibraryToLoad is separate and
 * uses only the library text of the parsed options.
 */
#include "check/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "device/library.h"

namespace check {

namespace {

// A whole number from first to last, else nullopt.
std::optional<long> WholeNumber(const std::string& text, long first, long last)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "10x" parses as 10 but stops before the x. Empty text
    // and numbers too big for a long come back as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < first || value > last)
        return std::nullopt;
    return value;
}

std::optional<double> Seconds(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan"; a NaN would pass both range comparisons, so isfinite
    // has to catch it.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 3600)
        return std::nullopt;
    return value;
}

}  // namespace

std::string LibraryToLoad(const Options& options)
{
    if (options.library.empty())
        return device::kLibraryName;
    // UTF-8 in and out, also where the platform's narrow texts are not.
    const std::u8string text(options.library.begin(), options.library.end());
    // Relative paths are resolved against the current directory; the file need not exist for this.
    const std::u8string absolute = std::filesystem::absolute(std::filesystem::path(text)).u8string();
    return std::string(absolute.begin(), absolute.end());
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    Options options;
    bool haveLibrary = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--calls" || argument == "--reference" || argument == "--timeout") {
            if (!hasValue) {
                error = argument + " needs a value";
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like, so "--calls --json" fails as a bad
            // number instead of setting json. A repeated option overwrites the earlier value.
            const std::string& value = arguments[++i];
            if (argument == "--calls") {
                const auto calls = WholeNumber(value, 1, kMostCalls);
                if (!calls) {
                    error = "--calls takes a whole number from 1 to " + std::to_string(kMostCalls) + ", not '" + value +
                            "'";
                    return std::nullopt;
                }
                options.calls = *calls;
            } else if (argument == "--reference") {
                const auto channel = WholeNumber(value, 1, 8);
                if (!channel) {
                    error = "--reference takes a channel from 1 to 8, not '" + value + "'";
                    return std::nullopt;
                }
                options.reference = static_cast<int>(*channel);
            } else {
                const auto seconds = Seconds(value);
                if (!seconds) {
                    error = "--timeout takes seconds above 0 and up to 3600, not '" + value + "'";
                    return std::nullopt;
                }
                options.timeoutSeconds = *seconds;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return std::nullopt;
        } else if (haveLibrary) {
            error = "only one library at a time, not also '" + argument + "'";
            return std::nullopt;
        } else {
            options.library = argument;
            // A flag of its own, so that even an empty argument counts as the one library allowed.
            haveLibrary = true;
        }
    }
    return options;
}

}  // namespace check
