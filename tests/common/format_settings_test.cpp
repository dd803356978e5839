// The number settings come from the user's locale in the environment, and
// reading them leaves the process's C locale alone.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/numbers.h"
#include "tests/support/compiled_locales.h"

// glibc's newlocale keeps a small copy of LOCPATH per call when that variable
// is set (only these tests set it); tell LeakSanitizer, where it runs, that
// this one is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace {

namespace fs = std::filesystem;

// Compiles a few locales from the system's locale sources into a private
// folder and points LOCPATH at it, so the test does not depend on which
// locales the machine has installed.
class LocaleEnvironment : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("velmorix-locales-" + std::to_string(getpid()));
        velmorix_test::CompileLocales(dir_, {"de_DE", "fr_FR", "ps_AF", "en_US"});
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void SetUp() override
    {
        setenv("LOCPATH", dir_.c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_NUMERIC");
        unsetenv("LANG");
    }
    void TearDown() override
    {
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
        unsetenv("LC_NUMERIC");
        unsetenv("LANG");
    }

    // Skips the test when localedef could not build the locale here.
    void requireLocale(const std::string& name)
    {
        if (!velmorix_test::LocaleCompiled(dir_, name))
            GTEST_SKIP() << "locale " << name << " could not be compiled";
    }

    static inline fs::path dir_;
    // What the test's last GetFormatSettings gave.
    common::TFormatSettings settings;
};

TEST_F(LocaleEnvironment, GermanGivesDecimalComma)
{
    requireLocale("de_DE.UTF-8");
    setenv("LANG", "de_DE.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U',');
    EXPECT_EQ(settings.ThousandSeparator, U'.');
    EXPECT_EQ(common::FloatToStr(12.5, settings), "12,5");
    EXPECT_EQ(common::StrToFloat("12,5", settings), 12.5);
}

TEST_F(LocaleEnvironment, LcNumericOverridesLangAndLcAllOverridesBoth)
{
    requireLocale("de_DE.UTF-8");
    requireLocale("en_US.UTF-8");
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U',');
    setenv("LC_ALL", "en_US.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'.');
    EXPECT_EQ(settings.ThousandSeparator, U',');
}

// Separators beyond ASCII are decoded from UTF-8 to one character.
TEST_F(LocaleEnvironment, MultiByteSeparators)
{
    requireLocale("ps_AF.UTF-8");
    requireLocale("fr_FR.UTF-8");
    setenv("LC_ALL", "ps_AF.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'\u066B');
    EXPECT_EQ(settings.ThousandSeparator, U'\u066C');
    EXPECT_EQ(common::FloatToStrF(1.5, 18, 2, settings), "1\u066B"
                                                         "50");
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U',');
    EXPECT_EQ(settings.ThousandSeparator, U'\u202F');
}

TEST_F(LocaleEnvironment, CUnknownOrMissingLocaleGivesPoint)
{
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        setenv("LC_ALL", name, 1);
        settings = common::GetFormatSettings();
        EXPECT_EQ(settings.DecimalSeparator, U'.') << name;
        EXPECT_NE(settings.ThousandSeparator, U'.') << name;
    }
    unsetenv("LC_ALL");
    settings = common::GetFormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, U'.');
}

// The global locale may be anything (the toolkit sets it); neither reading the
// settings nor the number texts change or follow it.
TEST_F(LocaleEnvironment, GlobalLocaleIsNeitherChangedNorUsed)
{
    requireLocale("de_DE.UTF-8");
    requireLocale("en_US.UTF-8");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_NE(setlocale(LC_ALL, ""), nullptr);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    settings = common::GetFormatSettings();
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    EXPECT_EQ(settings.DecimalSeparator, U'.');
    EXPECT_EQ(common::FloatToStrF(0.25, 18, 2, settings), "0.25");
    EXPECT_EQ(common::FloatToStr(-1.5e-7, settings), "-1.5E-7");
    EXPECT_EQ(common::StrToFloat(" 2.5e1 ", settings), 25.0);
    setlocale(LC_ALL, "C");
}

}  // namespace
