// sim_host LIBRARY STOPFILE: a second program with a simulator of its own,
// as when two readouts run at once. Loads the library, installs, reads every
// 10 ms until STOPFILE exists (or 30 s have passed), then USBClose. Exits 0.
#include <chrono>
#include <filesystem>
#include <thread>

#include "device/quellvanz.h"
#include "tests/support/dynamic_library.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const velmorix_test::DynamicLibrary library(argv[1]);
    const auto install = library.get<qv_install_fn>("install");
    const auto sensorwert = library.get<qv_sensorwert_fn>("sensorwert");
    const auto USBClose = library.get<qv_USBClose_fn>("USBClose");

    double r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0;
    install(0.0, 0.0, &r3, &r4, &r5, &r6, &r7);
    double v[40] = {};
    double* p = v;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < end) {
        sensorwert(p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8, p + 9, p + 10, p + 11, p + 12, p + 13,
                   p + 14, p + 15, p + 16, p + 17, p + 18, p + 19, p + 20, p + 21, p + 22, p + 23, p + 24, p + 25,
                   p + 26, p + 27, p + 28, p + 29, p + 30, p + 31, p + 32, p + 33, p + 34, p + 35, p + 36, p + 37,
                   p + 38, p + 39);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    USBClose();
    return 0;
}
