// On Windows the number settings come from the user's regional settings
// (what Control Panel, Region, writes), read with GetLocaleInfoEx; neither
// the C runtime's locale nor the process's code page plays a part.
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "common/numbers.h"

namespace {

// Changes the user's decimal and thousands symbols for one test, as the
// operator does in the regional settings, and puts the old ones back.
class RegionalSettings : public testing::Test {
protected:
    void SetUp() override
    {
        decimal_ = get(LOCALE_SDECIMAL);
        thousands_ = get(LOCALE_STHOUSAND);
    }
    void TearDown() override
    {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands_.c_str());
        std::setlocale(LC_ALL, "C");
    }

    static std::wstring get(LCTYPE type)
    {
        wchar_t text[16] = {};
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 16);
        return text;
    }
    static void set(const wchar_t* decimal, const wchar_t* thousands)
    {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal));
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands));
        ASSERT_EQ(get(LOCALE_SDECIMAL), decimal);
    }

    // What the test's last GetFormatSettings gave.
    common::TFormatSettings settings;
    std::wstring decimal_, thousands_;
};

TEST_F(RegionalSettings, DecimalCommaAndPoint)
{
    set(L",", L".");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U',');
    EXPECT_EQ(settings.ThousandSeparator, U'.');
    EXPECT_EQ(common::FloatToStr(12.5, settings), "12,5");
    EXPECT_EQ(common::StrToFloat("12,5", settings), 12.5);

    set(L".", L",");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'.');
    EXPECT_EQ(common::FloatToStrF(0.0625, 18, 3, settings), "0.063");
}

// The first character of a longer symbol, decoded from UTF-16: one unit, or
// a surrogate pair that stands for one character.
TEST_F(RegionalSettings, FirstCharacterOfTheSymbol)
{
    set(L"\u066B", L"\u066C");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'\u066B');
    EXPECT_EQ(settings.ThousandSeparator, U'\u066C');
    EXPECT_EQ(common::FloatToStrF(1.5, 18, 2, settings), "1\u066B"
                                                         "50");

    set(L"::", L" ");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U':');

    set(L"\U0001D7D8", L"'");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'\U0001D7D8');
    EXPECT_EQ(settings.ThousandSeparator, U'\'');
}

// The C runtime's locale may be anything (a library may set it); the
// settings and the texts follow the user's regional settings only.
TEST_F(RegionalSettings, CRuntimeLocaleIsNotUsed)
{
    set(L".", L",");
    if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr)
        GTEST_SKIP() << "no German C runtime locale here";
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'.');
    EXPECT_EQ(common::FloatToStr(-1.5e-7, settings), "-1.5E-7");
    EXPECT_EQ(common::StrToFloat(" 2.5e1 ", settings), 25.0);
    long double v = 0;
    ASSERT_TRUE(common::TextToExtended("0.1", v, settings));
    EXPECT_EQ(v, 0.1L);
}

}  // namespace
