/*
 * Reads the recorder's settings from the variable's text or the file's text, and makes the session
 * file's name from its pattern. Both parsers split their text into key and value, hand each pair
 * to Set on a copy, and assign the copy only when the whole text has been read. Keys the text does
 * not name keep their earlier value, and of a repeated key the last one counts. Neither parser
 * asks for both keys to be there; that is left to the caller.
 */
#include "record/config.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace record {

namespace {

// Ties a key's name to the member it sets. A further setting needs an entry in kKeys and a place
// in the list of known keys that Set spells out.
struct Key {
    std::string_view name;
    std::string Settings::*value;
};

constexpr std::array<Key, 2> kKeys = {{{"library", &Settings::library}, {"file", &Settings::file}}};

// Sets one key of `settings`; false with the reason for an unknown key or an
// empty value.
bool Set(Settings& settings, std::string_view key, std::string_view value, std::string& why)
{
    // Names are compared exactly, so "File" is an unknown key.
    for (const Key& k : kKeys) {
        if (k.name != key)
            continue;
        if (value.empty()) {
            why = "'" + std::string(key) + "' has no value";
            return false;
        }
        settings.*k.value = std::string(value);
        return true;
    }
    why = "unknown key '" + std::string(key) + "' (known: library, file)";
    return false;
}

constexpr std::string_view kBlanks = " \t\r\n";

// Gives a view into the caller's text, not a copy. For "  a b " first is 2 and the last non-blank
// is 4, so three characters remain; text of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view Unquote(std::string_view value)
{
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one. One pair is taken off, and "" becomes empty, which Set refuses.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

bool ParseItems(std::string_view text, Settings& settings, std::string& why)
{
    constexpr std::string_view kSeparators = " \t\r\n;";
    Settings changed = settings;
    std::size_t at = 0;
    // Runs of separators are skipped together, and a text of nothing else succeeds without
    // changing a setting.
    while ((at = text.find_first_not_of(kSeparators, at)) != std::string_view::npos) {
        const auto equals = text.find('=', at);
        const auto end_of_word = text.find_first_of(kSeparators, at);
        // An '=' beyond the end of the word belongs to a later item: in "foo file=x" the word ends
        // at 3 and the '=' is at 8, so 'foo' is refused. For the last word end_of_word is npos,
        // the largest value, and any '=' found lies before it.
        if (equals == std::string_view::npos || equals > end_of_word) {
            why = "'" + std::string(text.substr(at, end_of_word - at)) + "' is not key=value";
            return false;
        }
        const std::string_view key = text.substr(at, equals - at);
        std::string_view value;
        if (equals + 1 < text.size() && text[equals + 1] == '"') {
            const auto close = text.find('"', equals + 2);
            if (close == std::string_view::npos) {
                why = "the value of '" + std::string(key) + "' has no closing double quote";
                return false;
            }
            value = text.substr(equals + 2, close - equals - 2);
            at = close + 1;
            // After the closing quote only a separator or the end may follow, so file="a"b is
            // refused rather than read as two items.
            if (at < text.size() && kSeparators.find(text[at]) == std::string_view::npos) {
                why = "the value of '" + std::string(key) + "' goes on after its closing double quote";
                return false;
            }
        } else {
            const auto end = text.find_first_of(kSeparators, equals + 1);
            // In "library=a;file=b" the '=' is at 7 and the ';' at 9, which leaves a length of 9 -
            // 7 - 1 = 1.
            value = text.substr(equals + 1, end == std::string_view::npos ? std::string_view::npos : end - equals - 1);
            at = end;
        }
        if (!Set(changed, key, value, why))
            return false;
        if (at == std::string_view::npos)
            break;
    }
    settings = changed;
    return true;
}

bool ParseLines(std::string_view text, Settings& settings, std::string& why)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first key and make it unknown, or hide a
    // leading '#'.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    Settings changed = settings;
    int number = 0;
    while (!text.empty()) {
        // Empty lines and comments are counted too, so the number in the reason is the one an
        // editor shows.
        ++number;
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // The first '=' splits the line, so a value may hold further ones. A '#' later in the line
        // belongs to the value as well.
        const auto equals = line.find('=');
        std::string reason;
        if (equals == std::string_view::npos)
            reason = "'" + std::string(line) + "' is not key=value";
        else
            Set(changed, Trim(line.substr(0, equals)), Unquote(Trim(line.substr(equals + 1))), reason);
        // Set writes a reason whenever it fails, so the text alone tells whether the line was
        // good.
        if (!reason.empty()) {
            why = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    settings = changed;
    return true;
}

std::string ExpandFileName(std::string_view pattern, std::int64_t utc_ns)
{
    constexpr std::string_view kTime = "{time}";
    using namespace std::chrono;
    // Fractions of a second are dropped, so two starts within one second get the same stamp.
    const sys_seconds seconds = floor<std::chrono::seconds>(sys_time<nanoseconds>(nanoseconds(utc_ns)));
    const year_month_day date{floor<days>(seconds)};
    const hh_mm_ss clock{seconds - floor<days>(seconds)};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    std::string name(pattern);
    // Replaces every {time} in the pattern. The search goes on from the stamp just put in, which
    // holds only digits and a hyphen and so cannot match again.
    for (auto at = name.find(kTime); at != std::string::npos; at = name.find(kTime, at))
        name.replace(at, kTime.size(), stamp);
    return name;
}

}  // namespace record
