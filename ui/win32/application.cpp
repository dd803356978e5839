#include "ui/win32/application.h"

#include <commctrl.h>

#include "ui/error_text.h"
#include "ui/win32/form1.h"
#include "common/wide_text.h"

namespace ui {

std::string ApplicationTitleOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitle(common::Utf8(path));
}

// MessageBoxW, modal to the window that is active.
void ShowException(const std::exception_ptr& failure)
{
    const std::wstring text = common::Wide(ErrorBoxText(FailureMessage(failure)));
    const std::wstring caption = common::Wide(ApplicationTitleOfThisProgram());
    MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

void ShowErrorMessage(const std::string& text)
{
    // Task-modal: no owner, so Windows centres it on the screen, and every
    // window of the program waits for it.
    MessageBoxW(nullptr, common::Wide(text).c_str(), L"Fehler", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

TApplication::TApplication()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

void TApplication::Handle(MSG& msg)
{
    if (TForm1* form = TForm1::Of(msg.hwnd); form && form->preTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int TApplication::Run()
{
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        Handle(msg);
    }
    return static_cast<int>(msg.wParam);
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Handle(msg);
    }
}

}  // namespace ui
