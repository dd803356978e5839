// The number settings of the user's regional settings.
#include "common/numbers.h"
#include "common/user_separators.h"

namespace common {

TFormatSettings GetFormatSettings()
{
    const Separators user = UserSeparators();
    const char32_t decimal = user.decimal != 0 ? user.decimal : U'.';
    // Never written into a text; a locale without grouping still gets a
    // character that differs from the decimal separator.
    const char32_t thousands = user.thousands != 0 ? user.thousands : (decimal == U',' ? U'.' : U',');
    return {.DecimalSeparator = decimal, .ThousandSeparator = thousands};
}

}  // namespace common
