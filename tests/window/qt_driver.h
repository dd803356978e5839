// The Qt window behind a driver of tests/window/qt_driver.cpp, for the Qt
// window's own tests that read a widget the suites have no word for.
#pragma once

#include "tests/window/driver.h"
#include "ui/qt/form1.h"

namespace windowtest {

ui::TForm1& QtForm(Driver& driver);

}  // namespace windowtest
