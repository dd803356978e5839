// window_state [restore]: finds the readout's main window in the same wine
// session, shown (waiting up to ten seconds for it), and prints how it shows:
// "minimised", "maximised" or "normal", then " active" or " inactive" (the
// foreground window or not). With "restore" it first restores the window
// as a click on its taskbar button does (activated, then the window's
// restore command) and
// waits up to ten seconds until it is no longer minimised. Exit status 0,
// 1 when no such window was found, 2 when it stayed minimised.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    HWND window = nullptr;
    for (int i = 0; i < 100 && !(window && IsWindowVisible(window)); ++i) {
        window = FindWindowW(L"TForm1", nullptr);
        if (!window || !IsWindowVisible(window))
            Sleep(100);
    }
    if (!window || !IsWindowVisible(window))
        return 1;
    int status = 0;
    if (argc > 1 && std::wcscmp(argv[1], L"restore") == 0) {
        // The taskbar brings the window to the front first, still
        // minimised, and then has it restore itself.
        SetForegroundWindow(window);
        Sleep(300);
        PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        status = 2;
        for (int i = 0; i < 100 && status; ++i) {
            if (!IsIconic(window))
                status = 0;
            else
                Sleep(100);
        }
        Sleep(300);  // the restore's activation
    }
    const char* shown = IsIconic(window) ? "minimised" : IsZoomed(window) ? "maximised" : "normal";
    std::printf("%s %s\n", shown, GetForegroundWindow() == window ? "active" : "inactive");
    return status;
}
