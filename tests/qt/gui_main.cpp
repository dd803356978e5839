// Runs GoogleTest inside the program's own application object, so that the
// window tests see the same event dispatch and error display as the program.

#include <gtest/gtest.h>

#include "app/qt/fonts.h"
#include "ui/qt/application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    ui::TApplication application(qtArgc, qtArgv);
    app::LoadFonts();
    return RUN_ALL_TESTS();
}
