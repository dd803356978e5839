// The user's number settings change while the program runs: the window gets
// QEvent::LocaleChange and reads the decimal separator anew, and the next
// tick and the next period-length entry use it.
//
// Only the C locale is installed here, so German is compiled from the
// system's locale sources into a private folder (LOCPATH). The test is
// skipped where localedef cannot do that.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "live_fixture.h"
#include "qstring_print.h"

// glibc's newlocale keeps a small copy of LOCPATH per call while that
// variable is set (only this test sets it); LeakSanitizer is told it is
// not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace {

namespace fs = std::filesystem;

// Saves an environment variable and puts it back at the end.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            value_ = v;
    }
    ~SavedVariable()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

class LocaleChange : public LiveWindow {
protected:
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("velmorix-robust-locales-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string command = "localedef -c -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void SetUp() override
    {
        if (!fs::exists(dir_ / "de_DE.UTF-8"))
            GTEST_SKIP() << "localedef could not compile de_DE here";
        LiveWindow::SetUp();
        setenv("LOCPATH", dir_.c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LANG");
    }

    // The locale in the environment changes, and the window is told.
    void switchTo(const char* locale)
    {
        setenv("LC_NUMERIC", locale, 1);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &change);
    }

    static inline fs::path dir_;
    SavedVariable lcAll_{"LC_ALL"}, lang_{"LANG"}, lcNumeric_{"LC_NUMERIC"}, locPath_{"LOCPATH"};
};

TEST_F(LocaleChange, TicksAndEntriesFollowTheNewSeparator)
{
    BoxCloser boxes;
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, 2));
    settle();
    ASSERT_EQ(shown(0), QStringLiteral("1.500"));

    switchTo("de_DE.UTF-8");
    EXPECT_EQ(state.FormatSettings.DecimalSeparator, U',');
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("1,500"));
    EXPECT_EQ(shown(1), QStringLiteral("2,000"));
    // The header's version keeps its dot: it is no decimal number.
    EXPECT_EQ(form.USB_DEVICE->text(), QStringLiteral("Velmorix M3: USB Version 2.09 PID F2DA"));

    type(1, QStringLiteral("0,5"));
    QTest::keyClick(form.Periodenlaenge[1], Qt::Key_Return);
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    settle();
    EXPECT_EQ(shown(1), QStringLiteral("1,000"));

    // The edits were filled at activation and are never rewritten, so
    // channel 1's "0.001" is no number any more: leaving the edit untouched
    // shows the conversion error, and the length in force stays.
    ASSERT_EQ(form.Periodenlaenge[0]->text(), QStringLiteral("0.001"));
    form.Periodenlaenge[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Periodenlaenge[0], Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("'0.001' ist kein gültiger Gleitkommawert."));
    EXPECT_EQ(state.Periodenlaenge_double[0], 0.001);
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("1,500"));

    // And back to the C locale.
    switchTo("C");
    EXPECT_EQ(state.FormatSettings.DecimalSeparator, U'.');
    settle();
    EXPECT_EQ(shown(0), QStringLiteral("1.500"));
    type(1, QStringLiteral("0,25"));
    QTest::keyClick(form.Periodenlaenge[1], Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 2; }));
    EXPECT_EQ(boxes.seen()[1].text, QStringLiteral("'0,25' ist kein gültiger Gleitkommawert."));
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    EXPECT_TRUE(form.Timer1->isEnabled());
}

}  // namespace
