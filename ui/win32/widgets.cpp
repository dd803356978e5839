#include "ui/win32/widgets.h"

#include <commctrl.h>

#include <utility>

#include "ui/description/accessible_names.h"
#include "ui/win32/hints.h"
#include "ui/win32/scaling.h"
#include "common/wide_text.h"

namespace ui {

namespace {

constexpr UINT_PTR kSubclassId = 1;

HWND Create(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parent, const Control& row,
            const std::wstring& text)
{
    return CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                           row.left, row.top, row.width, row.height, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

std::wstring WindowText(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The main window a control belongs to.
HWND Root(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT); }

void SetFont(HWND hwnd, HFONT font) { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// The labels' class: Windows' own STATIC, each label with a device context
// of its own (CS_OWNDC). A value label repaints on every tick; with a DC from
// the system's cache a repaint may first have to work out again where the
// label may draw (under wine, in this window, a wineserver call for every
// label on every tick). STATIC itself where the class cannot be made.
const wchar_t* LabelClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (!GetClassInfoExW(nullptr, L"STATIC", &wc))
            return ATOM{0};
        wc.style = (wc.style & ~CS_PARENTDC) | CS_OWNDC;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TLabel";
        return RegisterClassExW(&wc);
    }();
    return atom ? MAKEINTATOM(atom) : L"STATIC";
}

}  // namespace

// ---------------------------------------------------------------- FontCache

FontCache::FontCache() : measure_(CreateCompatibleDC(nullptr)), measureDefault_(GetCurrentObject(measure_, OBJ_FONT)) {}

FontCache::~FontCache()
{
    setDpi(0);
    dropRetired();
    DeleteDC(measure_);
}

void FontCache::setDpi(int dpi)
{
    for (const Entry& e : fonts_)
        retired_.push_back(e.font);
    fonts_.clear();
    if (hint_)
        retired_.push_back(hint_);
    hint_ = nullptr;
    dpi_ = dpi;
}

void FontCache::dropRetired()
{
    SelectObject(measure_, measureDefault_);
    measuring_ = nullptr;
    for (const HFONT font : retired_)
        DeleteObject(font);
    retired_.clear();
}

HFONT FontCache::get(const Font& font)
{
    const std::wstring face = common::Wide(font.face);
    const int height = Scaled(font.height, dpi_);
    for (const Entry& e : fonts_)
        if (e.face == face && e.height == height && e.bold == font.bold)
            return e.font;
    // A negative height asks for the character height, as the layout gives it.
    const HFONT made = CreateFontW(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_.push_back({face, height, font.bold, made});
    return made;
}

HFONT FontCache::hintFont()
{
    if (!hint_) {
        const LOGFONTW font = HintFont(dpi_);
        hint_ = CreateFontIndirectW(&font);
    }
    return hint_;
}

SIZE FontCache::measure(HFONT font, const std::wstring& text)
{
    if (font != measuring_) {
        SelectObject(measure_, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(measure_, &metrics);
        measuring_ = font;
        measuringHeight_ = metrics.tmHeight;
    }
    SIZE extent{};
    GetTextExtentPoint32W(measure_, text.c_str(), static_cast<int>(text.size()), &extent);
    return {extent.cx, measuringHeight_};
}

COLORREF ToColorRef(measure::Colour colour) { return RGB(colour.r, colour.g, colour.b); }

// ---------------------------------------------------------------- TControl

TControl* TControl::Of(HWND hwnd)
{
    return hwnd ? reinterpret_cast<TControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void TControl::attach(HWND hwnd, const Control& row)
{
    hwnd_ = hwnd;
    name_ = row.name;
    row_ = &row;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Buttons and edits: their row's place and font (the window's font where
// the row names none).
void TControl::place(FontCache& fonts)
{
    const RECT r = ScaledPlace(*row_, fonts.dpi());
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetFont(hwnd_, fonts.get(row_->font.face ? row_->font : Form1Window().font));
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(HWND parent, const Control& row, FontCache& fonts, THints& hints)
    : fonts_(fonts), hints_(hints), font_(row.font), fontSize_(PixelsToPoints(row.font.height)),
      caption_(common::Wide(row.caption)),
      textColour_(row.textColour ? std::optional(ToColorRef(*row.textColour)) : std::nullopt),
      rightAligned_(row.align == Align::Right), anchorX_(rightAligned_ ? row.left + row.width : row.left), top_(row.top)
{
    // A STATIC without SS_NOTIFY answers hit tests with HTTRANSPARENT.
    const DWORD align = rightAligned_ ? SS_RIGHT : SS_LEFTNOWORDWRAP;
    attach(Create(LabelClass(), align | SS_NOPREFIX, 0, parent, row, caption_), row);
    place(fonts);
    if (row.showHint) {
        hints_.addArea(parent, hwnd_, common::Wide(row.hint));
        hint_ = true;
    }
}

void TLabel::lower()
{
    // Beneath every sibling, which therefore clip it.
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TLabel::setCaption(const std::string& caption)
{
    std::wstring wide = common::Wide(caption);
    if (wide == caption_)
        return;
    caption_ = std::move(wide);
    SetWindowTextW(hwnd_, caption_.c_str());
    autoSize();
}

std::string TLabel::caption() const { return common::Utf8(caption_); }

void TLabel::setFontSize(int points)
{
    if (points == fontSize_)
        return;
    fontSize_ = points;
    font_.height = PointsToPixels(points);
    hfont_ = fonts_.get(font_);
    SetFont(hwnd_, hfont_);
    autoSize();
}

void TLabel::place(FontCache& fonts)
{
    hfont_ = fonts.get(font_);
    SetFont(hwnd_, hfont_);
    rect_ = {};
    autoSize();
}

COLORREF TLabel::textColour() const { return textColour_ ? *textColour_ : GetSysColor(COLOR_WINDOWTEXT); }

HBRUSH TLabel::colours(HDC dc)
{
    SetTextColor(dc, textColour());
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void TLabel::autoSize()
{
    const SIZE extent = fonts_.measure(hfont_, caption_);
    const int dpi = fonts_.dpi();
    const int anchor = Scaled(anchorX_, dpi), top = Scaled(top_, dpi);
    const RECT wanted{rightAligned_ ? anchor - extent.cx : anchor, top, rightAligned_ ? anchor : anchor + extent.cx,
                      top + extent.cy};
    if (EqualRect(&wanted, &rect_))
        return;
    rect_ = wanted;
    SetWindowPos(hwnd_, nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The text was drawn for the old size; draw it anew in the new one.
    InvalidateRect(hwnd_, nullptr, TRUE);
    if (hint_)
        hints_.moveArea(GetParent(hwnd_), hwnd_);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(HWND parent, const Control& row, FontCache& fonts, Dispatch dispatch)
    : caption_(common::Wide(row.caption)), dispatch_(std::move(dispatch))
{
    attach(Create(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parent, row, caption_), row);
    place(fonts);
    EnableWindow(hwnd_, row.enabled);
    SetWindowSubclass(hwnd_, Proc, kSubclassId, 0);
}

void TButton::setCaption(const std::string& caption)
{
    std::wstring wide = common::Wide(caption);
    if (wide == caption_)
        return;
    caption_ = std::move(wide);
    SetWindowTextW(hwnd_, caption_.c_str());
}

std::string TButton::caption() const { return common::Utf8(caption_); }

void TButton::setEnabledState(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // The focus of a button that goes grey belongs to the window itself,
    // not to the next control.
    if (!enabled && GetFocus() == hwnd_)
        SetFocus(Root(hwnd_));
    EnableWindow(hwnd_, enabled);
}

void TButton::command(WORD notification)
{
    if (notification == BN_CLICKED && OnClick)
        dispatch_(OnClick);
}

// Enter clicks the button that has the focus, and only that one.
LRESULT CALLBACK TButton::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        SendMessageW(hwnd, BM_CLICK, 0, 0);
        return 0;
    }
    if (message == WM_CHAR && wParam == VK_RETURN)
        return 0;
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, Proc, kSubclassId);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(HWND parent, const Control& row, FontCache& fonts, Dispatch dispatch) : dispatch_(std::move(dispatch))
{
    attach(Create(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, row, common::Wide(row.caption)), row);
    place(fonts);
    if (row.role == Role::PeriodLength)
        accessibleName_ = std::make_unique<AccessibleName>(hwnd_, common::Wide(PeriodLengthName(row.channel)));
    SetWindowSubclass(hwnd_, Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void TEdit::setTextChecked(const std::string& text)
{
    const std::wstring wide = common::Wide(text);
    if (wide != WindowText(hwnd_))
        SetWindowTextW(hwnd_, wide.c_str());
}

std::string TEdit::utf8Text() const { return common::Utf8(WindowText(hwnd_)); }

LRESULT CALLBACK TEdit::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* edit = reinterpret_cast<TEdit*>(data);
    switch (message) {
    case WM_CHAR:
        if (edit->OnKeyPress) {
            char16_t key = static_cast<char16_t>(wParam);
            const bool handled = edit->dispatch_([&] { edit->OnKeyPress(key); });
            // A handler that failed abandons the key press as a whole; one
            // that set the character to 0 drops the key.
            if (!handled || key == 0)
                return 0;
            wParam = key;
        }
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        // Only a move to the window itself or to another of its controls is
        // a focus leave; another window or program taking the focus is not.
        const HWND to = reinterpret_cast<HWND>(wParam);
        const HWND root = Root(hwnd);
        if (edit->OnExit && to && (to == root || IsChild(root, to)))
            edit->dispatch_(edit->OnExit);
        return result;
    }
    case WM_CONTEXTMENU: {
        // The edit's context menu runs a loop of its own, and tells no one
        // (it asks for no notifications): the window learns of it as of its
        // own menu's, so that its timer's ticks come there too.
        const HWND root = Root(hwnd);
        SendMessageW(root, WM_ENTERMENULOOP, TRUE, 0);
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        SendMessageW(root, WM_EXITMENULOOP, TRUE, 0);
        return result;
    }
    case WM_GETOBJECT:
        if (edit->accessibleName_)
            if (const std::optional<LRESULT> answer = edit->accessibleName_->answer(wParam, lParam))
                return *answer;
        break;
    case WM_NCDESTROY:
        if (edit->accessibleName_)
            edit->accessibleName_->clear();
        RemoveWindowSubclass(hwnd, Proc, kSubclassId);
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(HWND parent, const Control& row, FontCache& fonts)
    : colour_(row.colour ? std::optional(ToColorRef(*row.colour)) : std::nullopt)
{
    static const ATOM panelClass = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"TPanel";
        return RegisterClassExW(&wc);
    }();
    (void)panelClass;
    // The status panels' accessible name, with the state of their colour;
    // a panel shows no caption.
    if (row.role == Role::Status)
        accessibleName_ = common::Wide(StatusName(row.channel, *row.colour));
    attach(Create(L"TPanel", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, row, accessibleName_), row);
    place(fonts);
}

void TPanel::place(FontCache& fonts)
{
    const RECT r = ScaledPlace(*row_, fonts.dpi());
    bevel_ = Scaled(1, fonts.dpi());
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

COLORREF TPanel::colour() const { return colour_ ? *colour_ : GetSysColor(COLOR_BTNFACE); }

bool TPanel::setColour(COLORREF colour)
{
    if (colour == colour_)
        return false;
    colour_ = colour;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return true;
}

void TPanel::setVisibleState(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // Hiding the panel that holds the focused edit moves the focus to the
    // window itself; the edit's focus-leave handler runs before we go on.
    if (!visible && IsChild(hwnd_, GetFocus()))
        SetFocus(Root(hwnd_));
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void TPanel::setStatusColour(int ch, measure::Colour colour)
{
    // The name follows the colour: made only when the colour changes, as the
    // tick writes the colour on every run.
    if (setColour(ToColorRef(colour)))
        setAccessibleName(StatusName(ch, colour));
}

void TPanel::setAccessibleName(const std::string& name)
{
    std::wstring wide = common::Wide(name);
    if (wide == accessibleName_)
        return;
    accessibleName_ = std::move(wide);
    SetWindowTextW(hwnd_, accessibleName_.c_str());
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void TPanel::paint()
{
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    RECT r;
    GetClientRect(hwnd_, &r);
    const HBRUSH brush = CreateSolidBrush(colour());
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    for (int i = 0; i < bevel_; ++i) {
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        InflateRect(&r, -1, -1);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK TPanel::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (auto* panel = static_cast<TPanel*>(Of(hwnd))) {
            panel->paint();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    // What the controls on the panel tell their parent belongs to the window.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return SendMessageW(Root(hwnd), message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ui
