// The recorder's configuration, as the variable and the file spell it.
#include <gtest/gtest.h>

#include "record/config.h"

namespace {

using record::Settings;

// Tables of cases drive ParseItems, for the variable's text, and ParseLines, for the file's, and
// ExpandFileName is checked against one fixed time. An accepted text must give both expected
// settings, while a refused one must return false with a reason. Each case starts from fresh
// Settings, so nothing carries over from the case before.
struct Case {
    const char* text;
    const char* library;  // nullptr: refused
    const char* file;
};

TEST(RecordConfig, VariableItems)
{
    // Spaces and semicolons both separate items, quotes protect either inside a value, backslashes
    // stay as they are, and the later of two equal keys wins. Refused are a key without a value,
    // an unknown key, an empty value, an unclosed quote and text directly after a closing quote.
    const Case cases[] = {
        {"library=/opt/m/quellvanz.dll file=/tmp/a.qvs", "/opt/m/quellvanz.dll", "/tmp/a.qvs"},
        {"  file=a.qvs;library=maker.dll  ", "maker.dll", "a.qvs"},
        {R"(library="C:\Program Files\Maker\quellvanz.dll" file="D:\Auf zeichnungen\{time}.qvs")",
         R"(C:\Program Files\Maker\quellvanz.dll)", R"(D:\Auf zeichnungen\{time}.qvs)"},
        {R"(library="a;b" file=x)", "a;b", "x"},
        {"library=first library=second", "second", ""},
        {"", "", ""},
        {"library", nullptr, nullptr},
        {"libary=x", nullptr, nullptr},
        {"library= file=x", nullptr, nullptr},
        {R"(library="C:\open file=x)", nullptr, nullptr},
        {R"(library="a"b file=x)", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Settings settings;
        std::string why;
        const bool ok = record::ParseItems(c.text, settings, why);
        EXPECT_EQ(ok, c.library != nullptr) << c.text << ": " << why;
        if (ok) {
            EXPECT_EQ(settings.library, c.library) << c.text;
            EXPECT_EQ(settings.file, c.file) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
            EXPECT_EQ(settings.library, "") << "a refused text leaves nothing behind: " << c.text;
        }
    }
}

TEST(RecordConfig, FileLines)
{
    // Here a line end closes the value, so a path with spaces needs no quotes. A byte order mark,
    // CRLF ends, blanks around the equals sign and a last line without a newline are accepted too.
    const Case cases[] = {
        {"\xEF\xBB\xBFlibrary=C:\\Program Files\\Maker\\quellvanz.dll\r\nfile = D:\\rec\\{time}.qvs\r\n",
         "C:\\Program Files\\Maker\\quellvanz.dll", "D:\\rec\\{time}.qvs"},
        {"# the maker's library, renamed\n\nlibrary=\"quellvanz-maker.dll\"\n", "quellvanz-maker.dll", ""},
        {"library=a\nfile=b", "a", "b"},
        {"library=a\nfile b\n", nullptr, nullptr},
        {"library=a\ncolour=red\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Settings settings;
        std::string why;
        const bool ok = record::ParseLines(c.text, settings, why);
        EXPECT_EQ(ok, c.library != nullptr) << c.text << ": " << why;
        if (ok) {
            EXPECT_EQ(settings.library, c.library) << c.text;
            EXPECT_EQ(settings.file, c.file) << c.text;
        } else {
            // Lines count from 1, and each refused case above has its bad line second; a new one
            // must keep to that.
            EXPECT_NE(why.find("line 2"), std::string::npos) << "names the line: " << why;
        }
    }
}

TEST(RecordConfig, TimeInTheFileName)
{
    // 2027-01-02 18:05:09.75 UTC
    const std::int64_t utc_ns = 1'798'913'109'750'000'000;
    // The 0.75 s is cut off, not rounded up: the name ends in 09, not 10.
    EXPECT_EQ(record::ExpandFileName("/r/run-{time}.qvs", utc_ns), "/r/run-20270102-180509.qvs");
    EXPECT_EQ(record::ExpandFileName("{time}/{time}", utc_ns), "20270102-180509/20270102-180509");
    EXPECT_EQ(record::ExpandFileName("plain.qvs", utc_ns), "plain.qvs");
}

}  // namespace
