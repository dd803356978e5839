// The window's title is a text of the window, not the package's version:
// this test program builds the window's description as a package of another
// version would (the version the build hands its sources), and the title
// still says V1.0.209.0.

#include <gtest/gtest.h>

#include "ui/description/description.h"

namespace {

TEST(TitleOfAnotherPackageVersion, StaysTheWindowsOwnText)
{
    EXPECT_EQ(ui::Form1Window().title, "Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0");
}

}  // namespace
