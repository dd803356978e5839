// What the program tells whoever installs a device library when binding
// fails: the operator's message stays the same, and standard error gets one
// line with the reason. Built twice, each copy in a folder with another
// "quellvanz.dll" beside it:
//   BROKEN_LIBRARY   a file of that name that is no library at all;
//   PARTIAL_LIBRARY  a library without the entry point "install".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/library.h"
#include "tests/support/stderr_capture.h"

namespace {

using velmorix_test::StderrCapture;

#ifdef BROKEN_LIBRARY
TEST(LoadReport, LibraryThatFailsToLoadGivesTheLoadersReason)
{
    StderrCapture capture;
    device::ModuleHandle module = 0;
    const device::LoadResult load = device::LoadModule(module, "quellvanz.dll");
    EXPECT_FALSE(load);
    EXPECT_EQ(module, 0u);
    const std::string text = capture.Text();
    EXPECT_EQ(capture.Lines(), 1) << text;
    EXPECT_NE(text.find("\"quellvanz.dll\" not loaded: "), std::string::npos) << text;
    // The reason comes back to the caller as well, as the line gives it.
    EXPECT_FALSE(load.why.empty());
    EXPECT_NE(text.find(load.why.substr(0, 20)), std::string::npos) << load.why;
#ifdef _WIN32
    // ERROR_BAD_EXE_FORMAT, said for what it is: the file and why.
    EXPECT_NE(text.find("\\device-broken\\quellvanz.dll\" ist keine Bibliothek für Windows (Fehler 193)"),
              std::string::npos)
        << text;
#else
    // dlopen's words for a file that is no shared object.
    EXPECT_NE(text.find("invalid ELF header"), std::string::npos) << text;
#endif
}
#endif

#ifdef OTHER_BITS_LIBRARY
// A library built for the other of the two Windows builds: the reason says
// which program it needs, not the system's "is not a valid Win32
// application" with its literal "%1".
TEST(LoadReport, LibraryOfTheOtherBitsSaysWhichProgramItNeeds)
{
    device::ModuleHandle module = 0;
    const device::LoadResult load = device::LoadModule(module, "quellvanz.dll");
    EXPECT_FALSE(load);
#ifdef _WIN64
    const char* expected =
        "\\device-other-bits\\quellvanz.dll\" ist eine 32-Bit-Bibliothek: ein 64-Bit-Programm braucht eine "
        "64-Bit-Bibliothek (Fehler 193)";
#else
    const char* expected =
        "\\device-other-bits\\quellvanz.dll\" ist eine 64-Bit-Bibliothek: ein 32-Bit-Programm braucht eine "
        "32-Bit-Bibliothek (Fehler 193)";
#endif
    EXPECT_NE(load.why.find(expected), std::string::npos) << load.why;
    EXPECT_EQ(load.why.find("%1"), std::string::npos) << load.why;
}
#endif

#ifdef UNLOADABLE_LIBRARY
// A library that is there but needs a DLL that is not: the reason says so,
// in place of the system's "module not found".
TEST(LoadReport, MissingDependencyIsSaidSo)
{
    device::ModuleHandle module = 0;
    const device::LoadResult load = device::LoadModule(module, "quellvanz.dll");
    EXPECT_FALSE(load);
    EXPECT_EQ(load.why.rfind("Eine Bibliothek, die \"", 0), 0u) << load.why;
    EXPECT_NE(load.why.find("\\device-unloadable\\quellvanz.dll\" braucht, fehlt (Fehler 126)"), std::string::npos)
        << load.why;
}
#endif

#ifdef PARTIAL_LIBRARY
TEST(LoadReport, MissingEntryPointIsNamed)
{
    device::ModuleHandle module = 0;
    ASSERT_TRUE(device::LoadModule(module, "quellvanz.dll"));

    StderrCapture capture;
    bool all = true;
    EXPECT_NE(device::GetModuleSymbolEx(module, "sensorwert", all), nullptr);
    EXPECT_TRUE(all);
    EXPECT_EQ(capture.Lines(), 0) << capture.Text();

    EXPECT_EQ(device::GetModuleSymbolEx(module, "install", all), nullptr);
    EXPECT_FALSE(all);
    const std::string text = capture.Text();
    EXPECT_EQ(capture.Lines(), 1) << text;
    EXPECT_NE(text.find("no entry point \"install\": "), std::string::npos) << text;
}

TEST(LoadReport, ResolvedEntryPointsAndTheMissingNames)
{
    device::ModuleHandle module = 0;
    ASSERT_TRUE(device::LoadModule(module, "quellvanz.dll"));
    StderrCapture capture;
    const device::Resolved resolved = device::ResolveEntryPoints(module);
    EXPECT_EQ(resolved.missing, std::vector<std::string>{"install"});
    EXPECT_EQ(resolved.entry.install, nullptr);
    EXPECT_NE(resolved.entry.sensorwert, nullptr);
    EXPECT_NE(resolved.entry.USBClose, nullptr);
    EXPECT_NE(resolved.entry.Ref_punkt_anfahren, nullptr);
    EXPECT_EQ(capture.Lines(), 1) << capture.Text();
}
#endif

TEST(LoadReport, NoLibraryNoHandleNoLine)
{
    StderrCapture capture;
    bool all = true;
    EXPECT_EQ(device::GetModuleSymbolEx(0, "install", all), nullptr);
    EXPECT_FALSE(all);
    EXPECT_EQ(capture.Lines(), 0) << capture.Text();
}

}  // namespace
