// Locales for tests on Linux, compiled from the system's locale sources
// (package locales) into a private folder, so that a test does not depend on
// which locales the machine has generated. Point LOCPATH at the folder to
// use them with newlocale or setlocale.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace velmorix_test {

// Compiles each NAME (de_DE, fr_FR, ...) as NAME.UTF-8 into `dir`. One that
// cannot be compiled here is simply missing: check with LocaleCompiled.
inline void CompileLocales(const std::filesystem::path& dir, std::initializer_list<const char*> names)
{
    std::filesystem::create_directories(dir);
    for (const char* name : names) {
        const std::string command = "localedef -c -i " + std::string(name) + " -f UTF-8 '" +
                                    (dir / (std::string(name) + ".UTF-8")).string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
}

inline bool LocaleCompiled(const std::filesystem::path& dir, const std::string& name)
{
    return std::filesystem::exists(dir / name);
}

}  // namespace velmorix_test
