// Texts between the readout (UTF-8) and the Win32 API (UTF-16).
#pragma once

#include <string>

namespace ui {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace ui
