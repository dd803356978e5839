// close_window: closes the readout's main window as the operator's close
// button does (WM_CLOSE), in the same wine session, and waits until it is
// gone. Exit status 0 when it closed, 1 when no such window was found, 2
// when it did not go within ten seconds.

#include <windows.h>

int wmain()
{
    HWND window = nullptr;
    for (int i = 0; i < 100 && !window; ++i) {
        window = FindWindowW(L"TForm1", nullptr);
        if (!window)
            Sleep(100);
    }
    if (!window)
        return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100; ++i) {
        if (!IsWindow(window))
            return 0;
        Sleep(100);
    }
    return 2;
}
