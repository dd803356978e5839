// The window's fonts on Linux: Tahoma where the system has a copy that
// fontconfig does not list (wine's), Arial through fontconfig's
// metric-compatible substitute (Liberation Sans).
#pragma once

namespace app {

void LoadFonts();

}  // namespace app
