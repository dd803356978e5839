// The C library's locale set to a German one, with a decimal comma, as a host
// program may set it (a Qt program sets the user's).
#pragma once

#include <clocale>
#include <filesystem>

#ifndef _WIN32
#include "tests/support/compiled_locales.h"
#include "tests/support/test_env.h"
#endif

namespace velmorix_test {

// Sets the C locale to German: on Windows the C runtime's German_Germany.1252;
// on Linux de_DE.UTF-8, compiled into `scratch`/locales (LOCPATH points
// there afterwards). False when there is none here.
inline bool UseGermanCLocale([[maybe_unused]] const std::filesystem::path& scratch)
{
#ifdef _WIN32
    return std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
#else
    CompileLocales(scratch / "locales", {"de_DE"});
    SetEnv("LOCPATH", (scratch / "locales").string());
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#endif
}

}  // namespace velmorix_test
