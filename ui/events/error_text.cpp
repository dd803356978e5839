#include "ui/events/error_text.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "common/wide_text.h"
#else
#include <cwchar>
#include <locale>
#endif

namespace ui {

namespace {

#ifdef _WIN32

// Every letter in lower case, as Windows lowers it for the user's language.
std::string LowerCase(const std::string& text)
{
    std::wstring wide = common::Wide(text);
    CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return common::Utf8(wide);
}

#else

// Every letter in lower case, by the case mapping of Unicode that the C
// library's UTF-8 locale holds; a locale made for this text alone, so that
// the program's own locale (its number texts) stays as it is. Without that
// locale only A-Z are lowered.
std::string LowerCase(const std::string& text)
{
    std::locale utf8;
    try {
        utf8 = std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        std::string out = text;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    using Convert = std::codecvt<wchar_t, char, std::mbstate_t>;
    const Convert& convert = std::use_facet<Convert>(utf8);
    std::wstring wide(text.size(), L'\0');
    std::mbstate_t state{};
    const char* fromNext = nullptr;
    wchar_t* toNext = nullptr;
    if (convert.in(state, text.data(), text.data() + text.size(), fromNext, wide.data(), wide.data() + wide.size(),
                   toNext) != Convert::ok)
        return text;  // no UTF-8: left as it is
    wide.resize(static_cast<std::size_t>(toNext - wide.data()));
    std::use_facet<std::ctype<wchar_t>>(utf8).tolower(wide.data(), wide.data() + wide.size());
    std::string out(wide.size() * static_cast<std::size_t>(convert.max_length()), '\0');
    state = std::mbstate_t{};
    const wchar_t* wideNext = nullptr;
    char* outNext = nullptr;
    if (convert.out(state, wide.data(), wide.data() + wide.size(), wideNext, out.data(), out.data() + out.size(),
                    outNext) != Convert::ok)
        return text;
    out.resize(static_cast<std::size_t>(outNext - out.data()));
    return out;
}

#endif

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
    return name.substr(0, first) + LowerCase(name.substr(first));
}

}  // namespace ui
