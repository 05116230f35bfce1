// The component object shapes the system's browser code is written against:
// result codes, interface ids, IUnknown and IDispatch, BSTR strings and
// VARIANT values. Our own small declarations; values of constants are the
// well-known ones.
#pragma once

#include "base/hresult.h"
#include "base/types.h"

#include <atomic>

using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = USHORT;
using VARIANT_BOOL = short;
using SCODE = LONG;

#define DISP_E_MEMBERNOTFOUND HRESULT(0x80020003L)
#define DISP_E_TYPEMISMATCH HRESULT(0x80020005L)
#define DISP_E_UNKNOWNNAME HRESULT(0x80020006L)
#define DISP_E_BADPARAMCOUNT HRESULT(0x8002000EL)

#define VARIANT_TRUE VARIANT_BOOL(-1)
#define VARIANT_FALSE VARIANT_BOOL(0)

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;

bool operator==(const GUID& a, const GUID& b);
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits; `out` holds 39.
int StringFromGUID2(REFGUID guid, LPOLESTR out, int capacity);

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_NULL;

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

protected:
    ~IUnknown() = default; // objects go through Release
};
using LPUNKNOWN = IUnknown*;

// --- Strings -----------------------------------------------------------------------------
// A BSTR is a length-prefixed, zero-terminated wide string; null is the empty string.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// --- Values ------------------------------------------------------------------------------
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

struct IDispatch;
struct tagVARIANT;
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        SHORT iVal;
        INT intVal;
        UINT uintVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        VARIANT_BOOL* pboolVal;
        LONG* plVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using LPVARIANT = VARIANT*;

void VariantInit(VARIANTARG* v);
// Frees what the value owns (a BSTR, a reference) and leaves it empty.
HRESULT VariantClear(VARIANTARG* v);
// A deep copy: strings duplicated, references added.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source);

// --- Automation ----------------------------------------------------------------------------
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPID_UNKNOWN DISPID(-1)
#define DISPID_PROPERTYPUT DISPID(-3)

struct DISPPARAMS {
    VARIANTARG* rgvarg; // arguments in reverse order
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO;
struct ITypeInfo;

struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* count) = 0;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) = 0;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    STDMETHOD(Invoke)
    (DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* excep, UINT* arg_error) = 0;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

namespace tv::web {

// Reference counting for our own objects: derive from the interfaces, then
// from this with the most derived class, and answer QueryInterface.
class RefCount {
public:
    ULONG add() { return ULONG(++count_); }
    // The new count; the caller deletes the object at 0.
    ULONG drop() { return ULONG(--count_); }

private:
    std::atomic<LONG> count_{0};
};

// An owning interface pointer: releases on destruction, adds on copy.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* p) : p_(p) { // takes a new reference
        if (p_)
            p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr& operator=(ComPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() {
        if (p_)
            p_->Release();
    }
    // Takes over a reference the caller already holds.
    static ComPtr adopt(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands a new reference out (for an out parameter).
    T* detach_copy() const {
        if (p_)
            p_->AddRef();
        return p_;
    }

private:
    T* p_ = nullptr;
};

// A BSTR owned for a scope.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(LPCOLESTR text) : s_(SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }
    BSTR* out() { // for an out parameter; frees what was held
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }

private:
    BSTR s_ = nullptr;
};

} // namespace tv::web
