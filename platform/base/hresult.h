// Result codes in the component object style: 32 bits, negative on failure.
// Shared by the image class and the browser's object shapes.
#pragma once

#include "base/types.h"

using HRESULT = LONG;

#define S_OK HRESULT(0)
#define S_FALSE HRESULT(1)
#define E_NOTIMPL HRESULT(0x80004001L)
#define E_NOINTERFACE HRESULT(0x80004002L)
#define E_POINTER HRESULT(0x80004003L)
#define E_FAIL HRESULT(0x80004005L)
#define E_INVALIDARG HRESULT(0x80070057L)
#define E_OUTOFMEMORY HRESULT(0x8007000EL)
#define SUCCEEDED(hr) (HRESULT(hr) >= 0)
#define FAILED(hr) (HRESULT(hr) < 0)
