// The separators of the user's regional settings (Control Panel, Region),
// as Windows gives them to every program of that user.
#include <windows.h>

#include "common/user_separators.h"

namespace common {

namespace {

// The first character of a UTF-16 text, a surrogate pair taken as one
// character; 0 when the text is empty or starts with a lone surrogate.
char32_t firstCharacter(const wchar_t* s)
{
    const auto lead = static_cast<char32_t>(static_cast<unsigned short>(s[0]));
    if (lead < 0xD800 || lead > 0xDFFF)
        return lead;
    const auto trail = static_cast<char32_t>(static_cast<unsigned short>(s[1]));
    if (lead > 0xDBFF || trail < 0xDC00 || trail > 0xDFFF)
        return 0;
    return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
}

char32_t userSymbol(LCTYPE type)
{
    // A symbol has at most three characters (four with the terminator).
    wchar_t text[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 8) == 0)
        return 0;
    return firstCharacter(text);
}

}  // namespace

Separators UserSeparators() { return Separators{userSymbol(LOCALE_SDECIMAL), userSymbol(LOCALE_STHOUSAND)}; }

}  // namespace common
