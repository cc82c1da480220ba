#include "platform/win32/win32_api.h"

#include <oleacc.h>

#include "platform/win32/msaa_focus.h"

#include <map>

namespace lumicue::platform::win32 {

namespace {

// Spelled out: the value MinGW's import library gives IID_IAccessible is not this one (seen: Wine
// answers E_NOINTERFACE to it).
constexpr IID kAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

// COM for the calling thread, once; an apartment set up by someone else is used as it is.
void comForThisThread() {
    thread_local const HRESULT once = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)once;
}

struct Element {
    IAccessible* object = nullptr;
    long child = CHILDID_SELF;
};

VARIANT childVariant(long child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

long intOf(IAccessible* object, long child,
           HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
    VARIANT out;
    VariantInit(&out);
    long value = 0;
    if (SUCCEEDED((object->*get)(childVariant(child), &out)) && out.vt == VT_I4)
        value = out.lVal;
    VariantClear(&out);
    return value;
}

std::optional<std::u16string> valueOf(const Element& e) {
    BSTR value = nullptr;
    if (FAILED(e.object->get_accValue(childVariant(e.child), &value)))
        return std::nullopt;
    std::u16string out;
    if (value)
        out.assign(reinterpret_cast<const char16_t*>(value), SysStringLen(value));
    SysFreeString(value);
    return out;
}

// The fields found, per target window; kept for the program's life (one thread asks).
std::map<WindowHandle, Element>& fields() {
    static std::map<WindowHandle, Element> map;
    return map;
}

// The focused window inside the target, then the focused element its object names, a few
// levels down (a browser's page names its focused element).
std::optional<Element> focusedElement(WindowHandle target) {
    const HWND window = toHwnd(target);
    if (!IsWindow(window))
        return std::nullopt;
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus)
        return std::nullopt;
    if (info.hwndFocus != window && !IsChild(window, info.hwndFocus))
        return std::nullopt;
    Element e;
    if (FAILED(AccessibleObjectFromWindow(info.hwndFocus, static_cast<DWORD>(OBJID_CLIENT),
                                          kAccessible, reinterpret_cast<void**>(&e.object))) ||
        !e.object)
        return std::nullopt;
    for (int depth = 0; depth < 8; ++depth) {
        VARIANT focus;
        VariantInit(&focus);
        if (FAILED(e.object->get_accFocus(&focus)))
            break;
        if (focus.vt == VT_DISPATCH && focus.pdispVal) {
            IAccessible* inner = nullptr;
            const HRESULT hr =
                focus.pdispVal->QueryInterface(kAccessible, reinterpret_cast<void**>(&inner));
            VariantClear(&focus);
            if (FAILED(hr) || !inner || inner == e.object) {
                if (inner)
                    inner->Release();
                break;
            }
            e.object->Release();
            e.object = inner;
            continue;
        }
        if (focus.vt == VT_I4 && focus.lVal != CHILDID_SELF)
            e.child = focus.lVal;
        VariantClear(&focus);
        break;
    }
    return e;
}

bool takesNoText(long role) {
    switch (role) {
    case ROLE_SYSTEM_LIST:
    case ROLE_SYSTEM_LISTITEM:
    case ROLE_SYSTEM_LINK:
    case ROLE_SYSTEM_OUTLINE:
    case ROLE_SYSTEM_OUTLINEITEM:
    case ROLE_SYSTEM_PAGETAB:
    case ROLE_SYSTEM_PAGETABLIST:
    case ROLE_SYSTEM_CHECKBUTTON:
    case ROLE_SYSTEM_RADIOBUTTON:
    case ROLE_SYSTEM_MENUITEM:
    case ROLE_SYSTEM_GRAPHIC:
    case ROLE_SYSTEM_STATICTEXT:
    case ROLE_SYSTEM_TABLE:
    case ROLE_SYSTEM_ROW:
    case ROLE_SYSTEM_CELL:
    case ROLE_SYSTEM_SLIDER:
        return true;
    default:
        return false;
    }
}

} // namespace

FocusedElement msaaFocusedElement(WindowHandle target) {
    comForThisThread();
    std::optional<Element> e = focusedElement(target);
    if (!e)
        return {};
    const long role = intOf(e->object, e->child, &IAccessible::get_accRole);
    const long state = intOf(e->object, e->child, &IAccessible::get_accState);
    FocusedElement answer;
    if (role == ROLE_SYSTEM_TEXT && !(state & STATE_SYSTEM_READONLY)) {
        answer.kind = FocusKind::TextField;
        // A password's text is never read.
        if (!(state & STATE_SYSTEM_PROTECTED))
            answer.text = valueOf(*e);
        Element& kept = fields()[target];
        if (kept.object)
            kept.object->Release();
        kept = *e;
        return answer;
    }
    if (role == ROLE_SYSTEM_PUSHBUTTON)
        answer.kind = FocusKind::Button;
    else if (takesNoText(role) ||
             (role == ROLE_SYSTEM_DOCUMENT && (state & STATE_SYSTEM_READONLY)) ||
             (role == ROLE_SYSTEM_TEXT && (state & STATE_SYSTEM_READONLY)))
        answer.kind = FocusKind::NotText;
    e->object->Release();
    return answer;
}

std::optional<std::u16string> msaaFieldText(WindowHandle target) {
    comForThisThread();
    const auto it = fields().find(target);
    if (it == fields().end() || !IsWindow(toHwnd(target)))
        return std::nullopt;
    const long state = intOf(it->second.object, it->second.child, &IAccessible::get_accState);
    if (state & STATE_SYSTEM_PROTECTED)
        return std::nullopt;
    return valueOf(it->second);
}

bool msaaFocusField(WindowHandle target) {
    comForThisThread();
    const auto it = fields().find(target);
    if (it == fields().end() || !IsWindow(toHwnd(target)))
        return false;
    return SUCCEEDED(
        it->second.object->accSelect(SELFLAG_TAKEFOCUS, childVariant(it->second.child)));
}

} // namespace lumicue::platform::win32
