// The separators of the user's locale (LC_ALL, LC_NUMERIC, LANG), read
// without touching the process's global C locale.
#include <langinfo.h>
#include <locale.h>

#include "common/user_separators.h"

namespace common {

namespace {

// The first character of a locale string, decoded as UTF-8; 0 when the
// string is empty or does not start with a well-formed UTF-8 sequence.
char32_t firstCharacter(const char* s)
{
    if (s == nullptr || *s == '\0')
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return c;
}

}  // namespace

Separators UserSeparators()
{
    Separators separators;
    // "" takes the locale from LC_ALL, LC_NUMERIC and LANG, as setlocale would.
    const locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        separators.decimal = firstCharacter(nl_langinfo_l(RADIXCHAR, loc));
        separators.thousands = firstCharacter(nl_langinfo_l(THOUSEP, loc));
        freelocale(loc);
    }
    return separators;
}

}  // namespace common
