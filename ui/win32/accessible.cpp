/*
 * Gives a window's client area an accessible name by one of two routes. AccessibleName first has
 * the system's annotation service attach the name to the window; where that works, answer() leaves
 * requests alone and clear() later removes the annotation. Where it fails, answer() builds the
 * standard accessible object, wraps it in one that reports the name itself, and returns that to
 * the requester. The annotation service is a COM object, so the thread needs COM initialised
 * first, which ComApartment does for its own lifetime.
 */
#include "ui/win32/accessible.h"

#include <initguid.h>
#include <oleacc.h>

namespace ui {

namespace {

// The standard accessible object of a window, under another name; every
// other property and action is the standard object's.
class Renamed : public IAccessible {
public:
    // Takes over the caller's reference to `standard` without an AddRef(); the last Release()
    // gives it back.
    Renamed(IAccessible* standard, const std::wstring& name) : standard_(standard), name_(name) {}
    Renamed(const Renamed&) = delete;
    Renamed& operator=(const Renamed&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // Other interfaces are refused, not asked of the standard object: a pointer from there
        // would bypass the new name.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: no type information of its own.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    // Clients must call through the IAccessible vtable; late-bound calls by name or DISPID get
    // E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible: the name of the object itself is ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // A child's name, or a variant that is not VT_I4, is left to the standard object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return standard_->get_accName(child, name);
        if (!name)
            return E_POINTER;
        *name = SysAllocString(name_.c_str());
        // The caller owns the string and frees it; null here means the allocation failed.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return standard_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return standard_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return standard_->get_accChild(c, p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return standard_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override
    {
        return standard_->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return standard_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return standard_->get_accState(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return standard_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT c, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, c, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override
    {
        return standard_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return standard_->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override { return standard_->get_accSelection(c); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override
    {
        return standard_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT c) override { return standard_->accSelect(how, c); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override
    {
        return standard_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* c) override { return standard_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return standard_->accDoDefaultAction(c); }
    // Forwarded without touching name_, so get_accName goes on returning the same name for the
    // object itself.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return standard_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return standard_->put_accValue(c, v); }

private:
    // Private, so that outside code can end the object only through Release().
    virtual ~Renamed() = default;

    // The creator holds the first reference and has to release it.
    LONG refs_ = 1;
    IAccessible* standard_;
    std::wstring name_;
};

// Creates a service object on each call, which the caller releases; null if COM cannot supply it.
IAccPropServices* PropertyServices()
{
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return nullptr;
    return services;
}

}  // namespace

// S_FALSE, for a thread already in such an apartment, counts as success and also needs its
// CoUninitialize(). A thread in a multithreaded apartment gives a failure, which must not be
// balanced.
ComApartment::ComApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    if (entered_)
        CoUninitialize();
}

AccessibleName::AccessibleName(HWND hwnd, std::wstring name) : hwnd_(hwnd), name_(std::move(name))
{
    if (IAccPropServices* services = PropertyServices()) {
        // Reads name_, since `name` has been moved from. The outcome decides which route answer()
        // takes.
        annotated_ = SUCCEEDED(services->SetHwndPropStr(hwnd_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                        PROPID_ACC_NAME, name_.c_str()));
        services->Release();
    }
}

std::optional<LRESULT> AccessibleName::answer(WPARAM wParam, LPARAM lParam) const
{
    // OBJID_CLIENT is 0xFFFFFFFC, which a 64-bit LPARAM may carry with or without sign extension,
    // so both sides are cut to 32 bits.
    if (annotated_ || static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
        return std::nullopt;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd_, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))))
        return std::nullopt;
    // From here `standard` belongs to the wrapper. If LresultFromObject fails and keeps no
    // reference, the Release() below takes the count from 1 to 0 and frees both.
    auto* renamed = new Renamed(standard, name_);
    const LRESULT result = LresultFromObject(IID_IAccessible, wParam, renamed);
    renamed->Release();  // LresultFromObject holds its own reference
    return result;
}

void AccessibleName::clear()
{
    if (!annotated_)
        return;
    if (IAccPropServices* services = PropertyServices()) {
        // Passed as an array of one, so annotations of other properties stay.
        MSAAPROPID name = PROPID_ACC_NAME;
        services->ClearHwndProps(hwnd_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
        services->Release();
    }
    // Reset even if the service was not available, so a second call does nothing.
    annotated_ = false;
}

}  // namespace ui
