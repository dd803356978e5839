#include "ui/error_text.h"

#include <stdexcept>

namespace ui {

namespace {

// Lower case for the letters of ASCII and Latin-1 (A-Z, À-Þ without ×), in
// UTF-8; every other character stays as it is.
std::string LowerLatin(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00C0..U+00DE is C3 80..C3 9E; lower case adds 0x20.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            out += text[i];
            out += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The length in bytes of the UTF-8 character that starts `text`.
std::size_t FirstCharacterLength(const std::string& text)
{
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace

std::string ErrorBoxText(const std::string& message)
{
    // Any byte of a multi-byte UTF-8 character lies above 0x7F, as does the
    // character's own code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

std::string ApplicationTitle(const std::string& programFilePath)
{
    std::string name = programFilePath.substr(programFilePath.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return name;
    const std::size_t first = FirstCharacterLength(name);
    return name.substr(0, first) + LowerLatin(name.substr(first));
}

}  // namespace ui
