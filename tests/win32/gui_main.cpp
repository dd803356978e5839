// Runs GoogleTest inside the program's own application object, so that the
// window tests see the same message handling and error display as the
// program.

#include <gtest/gtest.h>

#include "common/fp.h"
#include "ui/win32/application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    common::fp::UseProgramControlWords();
    ui::TApplication application;
    return RUN_ALL_TESTS();
}
