// Pieces every object of this library repeats: reference counting over a
// RefCount member, and IDispatch members for objects without type
// information or without members of their own.
#pragma once

#include "web/com.h"

// AddRef/Release over `refs_`; the object deletes itself at 0.
#define TV_WEB_REFCOUNTED                                                                          \
    STDMETHODIMP_(ULONG) AddRef() override {                                                       \
        return refs_.add();                                                                        \
    }                                                                                              \
    STDMETHODIMP_(ULONG) Release() override {                                                      \
        const ULONG n = refs_.drop();                                                              \
        if (n == 0)                                                                                \
            delete this;                                                                           \
        return n;                                                                                  \
    }                                                                                              \
    tv::web::RefCount refs_;

#define TV_WEB_NO_TYPE_INFO                                                                        \
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                          \
        if (count)                                                                                 \
            *count = 0;                                                                            \
        return S_OK;                                                                               \
    }                                                                                              \
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override {                                   \
        return E_NOTIMPL;                                                                          \
    }

// An object read through its typed members only: no names, nothing to invoke.
#define TV_WEB_NO_DISPATCH_MEMBERS                                                                 \
    TV_WEB_NO_TYPE_INFO                                                                            \
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {        \
        for (UINT i = 0; ids && i < count; ++i)                                                    \
            ids[i] = DISPID_UNKNOWN;                                                               \
        return DISP_E_UNKNOWNNAME;                                                                 \
    }                                                                                              \
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)      \
        override {                                                                                 \
        return DISP_E_MEMBERNOTFOUND;                                                              \
    }

namespace tv::web {

// Names looked up case-blind, as the browser's objects do: the index in
// `members` plus one, or DISPID_UNKNOWN; the result is DISP_E_UNKNOWNNAME
// when a name is not there.
HRESULT ids_of_names(const wchar_t* const* members, std::size_t member_count, LPOLESTR* names,
                     UINT count, DISPID* ids);

// Puts `v` into `result` (the caller's to free), or frees it when the caller
// wants no result.
void give_result(VARIANT& v, VARIANT* result);

} // namespace tv::web
