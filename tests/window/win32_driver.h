// The Win32 window behind a driver of tests/window/win32_driver.cpp, for the
// Win32 window's own tests that ask Windows what the suites have no word for.
#pragma once

#include "tests/window/driver.h"
#include "ui/win32/form1.h"

namespace windowtest {

ui::TForm1& Win32Form(Driver& driver);

}  // namespace windowtest
