// The device as the yardsticks' `read` mode reads it: loaded and installed
// as the readout does it, read once a tick through the program's guarded
// call, and nothing done with what it read. Shared by bare_qt_loop and
// bare_win32_loop.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "device/library.h"

namespace bench {

// The device library, installed as the readout installs it; null where it
// cannot be loaded or lacks an entry point (the loader has said why).
inline qv_sensorwert_fn OpenDevice()
{
    device::ModuleHandle module = 0;
    if (!device::LoadModule(module, device::kLibraryName))
        return nullptr;
    bool found = true;
    const auto install = reinterpret_cast<qv_install_fn>(device::GetModuleSymbolEx(module, "install", found));
    const auto sensorwert = reinterpret_cast<qv_sensorwert_fn>(device::GetModuleSymbolEx(module, "sensorwert", found));
    if (!found)
        return nullptr;
    double reserve[5]{};
    device::CallEntryPoint(install, 0.0, 0.0, &reserve[0], &reserve[1], &reserve[2], &reserve[3], &reserve[4]);
    return sensorwert;
}

// One read: the library writes its 40 values, one to each element.
inline void ReadDevice(qv_sensorwert_fn sensorwert, std::array<double, 40>& v)
{
    const auto call = [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        device::CallEntryPoint(sensorwert, &v[I]...);
    };
    call(std::make_index_sequence<40>{});
}

}  // namespace bench
