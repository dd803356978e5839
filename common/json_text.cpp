/*
 * Builds a JSON string literal byte by byte, so multi-byte UTF-8 sequences pass through untouched.
 */
#include "common/json_text.h"

#include <cstdio>

namespace common {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // As a signed char, a UTF-8 byte above 0x7F would be negative and match the
        // control-character test.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace common
