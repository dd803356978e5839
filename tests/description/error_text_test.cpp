// What the error box says: its text and its caption, on every platform.

#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <stdexcept>

#include "common/failure.h"
#include "ui/events/error_text.h"

namespace {

// Serves both suites below: a message and its box text, or a program path and its title.
struct Case {
    const char* input;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup and names a failing case by its quoted
    // input; without it the struct would print as raw bytes, which are only pointers.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }
};

class ErrorBoxTextCase : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorBoxTextCase, FullStopOnlyAfterCharactersAboveIt)
{
    EXPECT_EQ(ui::ErrorBoxText(GetParam().input), GetParam().expected);
}

// The last character decides: '5' (0x35) is above '.' (0x2E) and gains a full stop, '!' (0x21)
// does not. The final UTF-8 byte of 'ä' is 0xA4, negative as a signed char, so a plain char
// comparison could miss it. Empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextCase,
    ::testing::Values(Case{"'x' ist kein gültiger Gleitkommawert", "'x' ist kein gültiger Gleitkommawert."},
                      Case{"Gleitkommaüberlauf", "Gleitkommaüberlauf."}, Case{"schon.", "schon."},
                      Case{"Achtung!", "Achtung!"},                                  // '!' lies below '.'
                      Case{"Wert 5", "Wert 5."}, Case{"Ende mit ä", "Ende mit ä."},  // a character beyond ASCII
                      Case{"", ""}));

class TitleCase : public ::testing::TestWithParam<Case> {};

TEST_P(TitleCase, NameCutAtFirstDotRestLowerCase)
{
    EXPECT_EQ(ui::ApplicationTitle(GetParam().input), GetParam().expected);
}

// Directories go first, with either slash, so the dot in "a.b" does not cut the name. The first
// letter keeps its case and the rest is lowered, also beyond ASCII.
INSTANTIATE_TEST_SUITE_P(Paths, TitleCase,
                         ::testing::Values(Case{"/opt/x/velmorix-demo", "velmorix-demo"},
                                           Case{"C:/a.b/VELMORIX.Demo.exe", "Velmorix"},
                                           Case{"C:\\Programme\\Velmorix\\VELMORIX-DEMO.EXE", "Velmorix-demo"},
                                           Case{"/bin/Readout2", "Readout2"}, Case{"Z:\\ÄRGER.exe", "Ärger"},
                                           Case{"Z:\\MESSGERÄT.exe", "Messgerät"},
                                           Case{"C:\\Messungen\\ŁÓDŹ.exe", "Łódź"},  // beyond Latin-1
                                           Case{"Z:\\ДЕМО.exe", "Демо"}, Case{"velmorix-demo.exe", "velmorix-demo"}));

TEST(FailureMessage, TheFailuresOwnTextOrAGermanWordForTheRest)
{
    // Throws a copy with the argument's own type, so each handler sees exactly that type.
    auto messageOf = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            // Must be called inside the handler, since current_exception is null once no exception
            // is being handled.
            return ui::FailureMessage(std::current_exception());
        }
    };
    EXPECT_EQ(messageOf(common::Failure(common::kOverflow)), "Gleitkommaüberlauf");
    EXPECT_EQ(messageOf(std::bad_alloc()), "Zu wenig Arbeitsspeicher");
    // An int has no what() to read, so only the fixed fallback text can come back.
    EXPECT_EQ(messageOf(42), "Unbekannter Fehler");
}

}  // namespace
