// The file a loaded module was loaded from (Windows only): the binding's
// search and its report, and the recorder, which names its own file and the
// program it runs in.
#pragma once

#include <windows.h>

#include <string>

namespace device {

// The full path of `module` (null: the program's own file), of any length;
// empty when Windows cannot say.
std::wstring ModulePath(HMODULE module);

}  // namespace device
