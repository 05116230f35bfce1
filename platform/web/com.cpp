/*
 * Implements the component object basics declared in com.h. It compares and formats GUIDs. It
 * stores each BSTR in one malloc block, with a 32-bit byte length before the characters and the
 * returned pointer just past that prefix. VARIANT init, clear and copy free or duplicate the
 * strings and references a value owns. The name lookup and result handoff are shared by the
 * automation objects.
 */
#include "web/com.h"
#include "web/com_object.h"

#include <cwctype>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

int StringFromGUID2(REFGUID g, LPOLESTR out, int capacity) {
    // 38 characters plus the terminator need 39; anything smaller writes nothing and returns 0.
    if (!out || capacity < 39)
        return 0;
    std::swprintf(out, std::size_t(capacity), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return 39;
}

// --- BSTR: a 32-bit byte length, then the characters and a terminating zero.

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    // Prefix, characters and a terminator in one block.
    auto* block =
        static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto prefix = std::uint32_t(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof prefix);
    if (text)
        std::wmemcpy(chars, text, length);
    else
        std::wmemset(chars, 0, length);
    // The terminator is written even for length 0, so an empty BSTR still reads as a string.
    chars[length] = 0;
    // The pointer skips the prefix; SysFreeString and SysStringLen step back to it.
    return chars;
}

BSTR SysAllocString(LPCOLESTR text) {
    return text ? SysAllocStringLen(text, UINT(std::wcslen(text))) : nullptr;
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
    // Reads the stored byte count, so embedded zeros are counted.
    return UINT(bytes / sizeof(OLECHAR));
}

// --- VARIANT

void VariantInit(VARIANTARG* v) {
    if (!v)
        return;
    std::memset(static_cast<void*>(v), 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (v->punkVal)
            v->punkVal->Release();
        break;
    default: // plain values and references own nothing
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
    if (!dest || !source)
        return E_INVALIDARG;
    // Returning early keeps VariantClear from freeing the very value about to be copied.
    if (dest == source)
        return S_OK;
    VariantClear(dest);
    // A shallow copy first; owned parts are then duplicated or given a reference.
    std::memcpy(static_cast<void*>(dest), source, sizeof *dest);
    switch (source->vt) {
    case VT_BSTR:
        // Copying by stored length keeps embedded zeros; a null source gives a null copy.
        dest->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        // On allocation failure dest is left empty, not holding the source's string.
        if (source->bstrVal && !dest->bstrVal) {
            VariantInit(dest);
            return E_OUTOFMEMORY;
        }
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (dest->punkVal)
            dest->punkVal->AddRef();
        break;
    default:
        break;
    }
    return S_OK;
}

namespace tv::web {

namespace {

bool same_name(const wchar_t* a, const wchar_t* b) {
    // Letters compare without case, and the names are equal only if both end together, so
    // "Navigate" matches "navigate" but not "NavigateX".
    for (; *a && *b; ++a, ++b)
        if (std::towlower(wint_t(*a)) != std::towlower(wint_t(*b)))
            return false;
    return *a == *b;
}

} // namespace

HRESULT ids_of_names(const wchar_t* const* members, std::size_t member_count, LPOLESTR* names,
                     UINT count, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Ids are positions from 1; with duplicate members the last match wins, and a null name
        // stays DISPID_UNKNOWN.
        for (std::size_t m = 0; m < member_count && names[i]; ++m)
            if (same_name(names[i], members[m]))
                ids[i] = DISPID(m + 1);
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

void give_result(VARIANT& v, VARIANT* result) {
    // Ownership moves with the shallow copy, so the caller must not clear v afterwards; with no
    // result, v is freed.
    if (result)
        *result = v;
    else
        VariantClear(&v);
}

} // namespace tv::web
