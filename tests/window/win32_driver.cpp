// The window suites' driver for the Win32 front end: the real TForm1, driven
// through real input (SendInput, so Windows decides which control gets it)
// and window messages, as wine's conformance tests drive user32's controls,
// and read back from the controls' windows.

#include <oleacc.h>
#include <optional>

#include "app/win32/window_events.h"
#include "common/wide_text.h"
#include "tests/win32/win32_support.h"
#include "tests/window/form_driver.h"
#include "ui/description/description.h"
#include "ui/win32/form1.h"

namespace windowtest {

namespace {

measure::Colour FromColorRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Copies the boxes recorded by the closer into the suites' own type when seen() is asked.
class Win32Boxes : public Boxes {
public:
    explicit Win32Boxes(std::function<void()> whileOpen) : closer_(std::move(whileOpen)) {}
    const std::vector<SeenBox>& seen() const override
    {
        // Goes on from the number already copied, so repeated calls add no duplicates; this relies
        // on the closer's list only growing.
        for (std::size_t i = seen_.size(); i < closer_.seen().size(); ++i) {
            const win32test::SeenBox& box = closer_.seen()[i];
            seen_.push_back({box.title, box.text, box.errorIcon, box.buttons});
        }
        return seen_;
    }

private:
    win32test::BoxCloser closer_;
    // Filled from the const seen(), hence mutable.
    mutable std::vector<SeenBox> seen_;
};

// Bound to the form's handle, so it is created while that window exists.
class Win32Redraws : public Redraws {
public:
    explicit Win32Redraws(HWND form) : counter_(form) {}
    long count() const override { return counter_.count(); }

private:
    win32test::RedrawCounter counter_;
};

// Counts the WM_TIMER of a message-only window of its own.
LRESULT CALLBACK CountIntervals(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_TIMER)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    ++*reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return 0;
}

// The user's decimal and digit grouping symbols, changed for a while, as a
// German user's (or the point's) settings have them, and put back.
class RegionalNumbers {
public:
    RegionalNumbers()
    {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_, 8);
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand_, 8);
    }
    ~RegionalNumbers()
    {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_);
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand_);
    }
    RegionalNumbers(const RegionalNumbers&) = delete;
    RegionalNumbers& operator=(const RegionalNumbers&) = delete;

    bool use(char32_t decimal)
    {
        if (decimal != U'.' && decimal != U',')
            return false;
        const bool comma = decimal == U',';
        return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, comma ? L"," : L".") &&
               SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, comma ? L"." : L",");
    }

private:
    wchar_t decimal_[8] = {};
    wchar_t thousand_[8] = {};
};

class Win32Driver : public FormDriver<ui::TForm1, ui::TControl, ui::TButton, ui::TEdit> {
public:
    explicit Win32Driver(measure::State& state) : FormDriver(state) {}

    void bindWindowEvents(measure::State& state) override { app::BindWindowEvents(form, state); }
    bool show() override
    {
        form.show();
        return waitFor([&] { return GetForegroundWindow() == form.handle(); }, 5000);
    }
    void showOnly() override { form.show(); }
    void close() override { SendMessageW(form.handle(), WM_CLOSE, 0, 0); }
    void requestClose() override { PostMessageW(form.handle(), WM_CLOSE, 0, 0); }
    // The window is gone and the quit message that ends the program's loop
    // has come.
    bool waitClosed() override
    {
        return waitFor([&] { return quit_ && !IsWindow(form.handle()); }, 5000);
    }
    bool isOpen() const override { return IsWindow(form.handle()) && IsWindowVisible(form.handle()); }
    bool resize(int width, int height) override
    {
        ShowWindow(form.handle(), SW_RESTORE);
        SetWindowPos(form.handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        return waitFor(
            [&] {
                RECT r;
                GetWindowRect(form.handle(), &r);
                return r.right - r.left == width && r.bottom - r.top == height;
            },
            5000);
    }
    std::string title() const override { return win32test::Text(form.handle()); }
    bool hasIcon() const override { return SendMessageW(form.handle(), WM_GETICON, ICON_BIG, 0) != 0; }
    bool switchAwayAndBack() override { return win32test::SwitchAwayAndBack(form.handle()); }
    bool changeDecimalSeparator(char32_t decimal) override
    {
        if (!regional_)
            regional_.emplace();
        if (!regional_->use(decimal))
            return false;
        SendMessageW(form.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        return true;
    }
    // The file name of this program without its extension.
    std::string programName() const override
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring name = path;
        name = name.substr(name.find_last_of(L"\\/") + 1);
        return common::Utf8(name.substr(0, name.rfind(L'.')));
    }

    bool exists(const std::string& name) const override { return form.control(name) != nullptr; }
    Place place(const std::string& name) const override
    {
        const RECT r = win32test::PlaceInParent(handle(name));
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    // Labels and buttons keep their caption, readable after the window has
    // gone.
    std::string text(const std::string& name) const override
    {
        ui::TControl* c = name == "Form1" ? nullptr : control(name);
        if (auto* label = dynamic_cast<ui::TLabel*>(c))
            return label->caption();
        if (auto* button = dynamic_cast<ui::TButton*>(c))
            return button->caption();
        return win32test::Text(handle(name));
    }
    bool enabled(const std::string& name) const override { return IsWindowEnabled(handle(name)) != FALSE; }
    bool visible(const std::string& name) const override { return IsWindowVisible(handle(name)) != FALSE; }
    FontSeen font(const std::string& name) const override
    {
        const win32test::FontSeen f = win32test::FontOf(handle(name));
        return {common::Utf8(f.face), f.height, f.bold};
    }
    measure::Colour colour(const std::string& name) const override
    {
        ui::TControl* c = control(name);
        if (auto* panel = dynamic_cast<ui::TPanel*>(c))
            return FromColorRef(panel->colour());
        if (auto* label = dynamic_cast<ui::TLabel*>(c))
            return FromColorRef(label->textColour());
        return FromColorRef(GetSysColor(COLOR_WINDOWTEXT));
    }
    int pixelsOf(const std::string& name, measure::Colour colour, int inset) override
    {
        RECT r;
        GetWindowRect(handle(name), &r);
        const HDC screen = GetDC(nullptr);
        int count = 0;
        for (LONG y = r.top + inset; y < r.bottom - inset; ++y)
            for (LONG x = r.left + inset; x < r.right - inset; ++x)
                count += GetPixel(screen, x, y) == RGB(colour.r, colour.g, colour.b);
        ReleaseDC(nullptr, screen);
        return count;
    }
    std::string accessibleName(const std::string& name) const override
    {
        return accessibleText(name, &IAccessible::get_accName);
    }
    std::string accessibleValue(const std::string& name) const override
    {
        return accessibleText(name, &IAccessible::get_accValue);
    }
    int hintDelayMs() const override
    {
        return static_cast<int>(SendMessageW(form.hintsHandle(), TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    }
    int hintDurationMs() const override
    {
        return static_cast<int>(SendMessageW(form.hintsHandle(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
    }

    std::string focused() const override
    {
        const HWND focus = GetFocus();
        if (focus && focus == form.handle())
            return "Form1";
        ui::TControl* c = focus ? ui::TControl::Of(focus) : nullptr;
        return c ? c->name() : std::string();
    }
    void setFocus(const std::string& name) override { SetFocus(handle(name)); }
    void selectAll(const std::string& edit) override { SendMessageW(handle(edit), EM_SETSEL, 0, -1); }
    void press(Key key, bool shift) override
    {
        static constexpr WORD kKeys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_BACK};
        if (shift)
            win32test::SendKey(VK_SHIFT, false);
        win32test::SendKey(kKeys[static_cast<int>(key)], false);
        win32test::SendKey(kKeys[static_cast<int>(key)], true);
        if (shift)
            win32test::SendKey(VK_SHIFT, true);
        pump(30);
    }
    void type(const std::string& text) override
    {
        win32test::SendText(common::Wide(text));
        pump(30);
    }
    void click(const std::string& name) override
    {
        moveTo(win32test::CentreOnScreen(handle(name)));
        win32test::SendClick();
        pump(30);
    }
    // Real input, left in the queue.
    void postClick(const std::string& name) override
    {
        win32test::SendMouseMove(win32test::CentreOnScreen(handle(name)));
        win32test::SendClick();
    }
    void hover(const std::string& name) override { moveTo(win32test::CentreOnScreen(handle(name))); }
    void moveMouseAway() override { moveTo({900, 900}); }
    std::string visibleHint() const override { return win32test::VisibleHint(); }
    std::pair<int, int> selection(const std::string& edit) const override
    {
        DWORD start = 0, end = 0;
        SendMessageW(handle(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    // The quit message that would end the program's loop is noted and goes
    // no further.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs) override
    {
        return win32test::WaitFor(pred, timeoutMs, &quit_);
    }
    void pump(int ms) override
    {
        waitFor([] { return false; }, ms);
    }
    bool waitIntervals(int count) override
    {
        int fired = 0;
        const HWND counter = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(counter, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&fired));
        SetWindowLongPtrW(counter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountIntervals));
        SetTimer(counter, 1, static_cast<UINT>(ui::Form1Window().timerIntervalMs), nullptr);
        const bool passed = waitFor([&] { return fired >= count; }, 5000);
        DestroyWindow(counter);
        return passed;
    }
    bool settleRedraws() override
    {
        RedrawWindow(form.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pump(50);
        return true;
    }
    std::unique_ptr<Redraws> countRedraws() override { return std::make_unique<Win32Redraws>(form.handle()); }
    std::unique_ptr<Boxes> answerBoxes(std::function<void()> whileOpen) override
    {
        return std::make_unique<Win32Boxes>(std::move(whileOpen));
    }

private:
    ui::TControl* find(const std::string& name) const override { return form.control(name); }
    HWND handle(const std::string& name) const { return name == "Form1" ? form.handle() : control(name)->handle(); }
    // Through Active Accessibility, as a screen reader asks: the control's
    // client object and a text of the object itself.
    using AccessibleGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    std::string accessibleText(const std::string& name, AccessibleGetter get) const
    {
        IAccessible* accessible = nullptr;
        if (FAILED(AccessibleObjectFromWindow(handle(name), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                              reinterpret_cast<void**>(&accessible))))
            return "(no accessible object)";
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        const HRESULT got = (accessible->*get)(self, &text);
        accessible->Release();
        std::string read = got == S_OK && text ? common::Utf8(text) : std::string();
        SysFreeString(text);
        return read;
    }
    void moveTo(POINT screen)
    {
        win32test::SendMouseMove(screen);
        pump(20);
    }

    bool quit_ = false;
    std::optional<RegionalNumbers> regional_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver(measure::State& state) { return std::make_unique<Win32Driver>(state); }

}  // namespace windowtest
