// bare_win32_loop MODE [SECONDS]: the yardstick for the Windows readout's
// tick rate and CPU use, the counterpart of bare_qt_loop. A plain Win32
// program with a maximised window, eight right-aligned STATIC labels in the
// font the readout shows its values in (Arial bold, 30 points: 40 pixels at
// 96 dpi, which every connected tick sets) and a 10 ms SetTimer restarted
// after each tick, under a 1 ms system clock, run for SECONDS (default 10);
// it prints its ticks per second at the end.
//
//   idle    the tick does nothing
//   labels  the tick sets the texts of the eight labels to new numbers
//   read    the tick reads the device once, as the readout's tick does
//           (quellvanz.dll beside the program, loaded with the program's
//           loader, read through its guarded call), and does nothing with
//           what it read
//
// scripts/measure-run-windows runs it beside the readout and prints the
// ratios of their CPU use.

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cwchar>

#include "bench/bare_device.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kIntervalMs = 10;

struct Loop {
    bool labels = false;
    qv_sensorwert_fn sensorwert = nullptr;  // read mode
    std::array<double, 40> readings{};
    LONGLONG endCount = 0;  // the run ends at this performance counter
    long ticks = 0;
    std::array<HWND, 8> value{};
};

std::int64_t Counter()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* loop = reinterpret_cast<Loop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (!loop || wParam != kTimerId)
            break;
        KillTimer(hwnd, kTimerId);
        ++loop->ticks;
        if (loop->sensorwert)
            bench::ReadDevice(loop->sensorwert, loop->readings);
        if (loop->labels)
            for (std::size_t ch = 0; ch < loop->value.size(); ++ch) {
                wchar_t text[32];
                std::swprintf(text, 32, L"%.3f", 1500.0 + 0.137 * static_cast<double>(loop->ticks * (ch + 1)));
                SetWindowTextW(loop->value[ch], text);
            }
        if (Counter() >= loop->endCount)
            DestroyWindow(hwnd);
        else
            SetTimer(hwnd, kTimerId, kIntervalMs, nullptr);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool labels = argc > 1 && std::strcmp(argv[1], "labels") == 0;
    const bool read = argc > 1 && std::strcmp(argv[1], "read") == 0;
    if (argc > 1 && !labels && !read && std::strcmp(argv[1], "idle") != 0) {
        std::fprintf(stderr, "usage: bare_win32_loop idle|labels|read [SECONDS]\n");
        return 2;
    }
    qv_sensorwert_fn sensorwert = nullptr;
    if (read && !(sensorwert = bench::OpenDevice())) {
        std::fprintf(stderr, "bare_win32_loop: no device library to read\n");
        return 1;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    timeBeginPeriod(1);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareWin32Loop";
    RegisterClassExW(&wc);
    const HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"bare Win32 loop", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                        CW_USEDEFAULT, 800, 600, nullptr, nullptr, wc.hInstance, nullptr);
    const HFONT valueFont = CreateFontW(-40, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    Loop loop;
    loop.labels = labels;
    loop.sensorwert = sensorwert;
    for (std::size_t ch = 0; ch < loop.value.size(); ++ch) {
        loop.value[ch] =
            CreateWindowExW(0, L"STATIC", L"0", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, 231,
                            20 + 60 * static_cast<int>(ch), 300, 46, window, nullptr, wc.hInstance, nullptr);
        SendMessageW(loop.value[ch], WM_SETFONT, reinterpret_cast<WPARAM>(valueFont), FALSE);
    }
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const std::int64_t start = Counter();
    loop.endCount = start + seconds * frequency.QuadPart;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&loop));
    SetTimer(window, kTimerId, kIntervalMs, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const double elapsed = static_cast<double>(Counter() - start) / static_cast<double>(frequency.QuadPart);
    std::printf("%.1f ticks/s\n", static_cast<double>(loop.ticks) / elapsed);
    DeleteObject(valueFont);
    timeEndPeriod(1);
    return 0;
}
