// Basic types and constants of the Windows-shaped surface. Widths follow the
// Windows data model (LLP64): LONG and DWORD are 32 bits, pointers and the
// message parameters are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using WCHAR = wchar_t;
using CHAR = char;
using TCHAR = wchar_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PBOOL = BOOL*;
using __time64_t = std::int64_t;

#ifndef TRUE
// Guarded so that a definition from another header is left in place.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Both make wide literals, matching TCHAR being wchar_t.
#define _T(x) L##x
#define TEXT(x) L##x

// Opaque handles. Each kind is its own pointer type so that they do not mix.
#define TV_DECLARE_HANDLE(name)                                                                    \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    using name = name##__*
// Each kind is a pointer to its own struct, so passing an HDC where an HWND is expected fails to
// compile; HANDLE below stays void* and accepts any of them.
TV_DECLARE_HANDLE(HWND);
TV_DECLARE_HANDLE(HINSTANCE);
TV_DECLARE_HANDLE(HKEY);
TV_DECLARE_HANDLE(HDC);
TV_DECLARE_HANDLE(HBITMAP);
TV_DECLARE_HANDLE(HBRUSH);
TV_DECLARE_HANDLE(HPEN);
TV_DECLARE_HANDLE(HFONT);
TV_DECLARE_HANDLE(HRGN);
TV_DECLARE_HANDLE(HICON);
TV_DECLARE_HANDLE(HMENU);
TV_DECLARE_HANDLE(HCURSOR);
TV_DECLARE_HANDLE(HGLOBAL);
#undef TV_DECLARE_HANDLE
using HANDLE = void*;
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using PHKEY = HKEY*;
using LPHANDLE = HANDLE*;

// All bits set: -1 as a pointer-sized value, distinct from a null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// COLORREF is 0x00BBGGRR: RGB(0x11, 0x22, 0x33) is 0x00332211. Each part is cut to a byte first.
#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) |                                                \
                           (static_cast<WORD>(static_cast<BYTE>(g)) << 8) |                        \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
// Reverses RGB: GetGValue(0x00332211) is 0x22.
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

// Goes through DWORD_PTR so pointer-sized WPARAM and LPARAM values are accepted, and only bits 0
// to 31 matter: for 0x12345678, HIWORD is 0x1234 and LOWORD is 0x5678.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFF))
// MAKELONG(0x5678, 0x1234) is 0x12345678; a high word of 0x8000 or above gives a negative LONG.
#define MAKELONG(a, b)                                                                             \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) |                                  \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The cast through DWORD zero-extends: MAKELPARAM(0, 0x8000) is 0x80000000, which stays positive
// in a 64-bit LPARAM.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Sign-extends through short, so a word of 0xFFFF reads as -1, which allows coordinates left of or
// above the origin.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// Error codes the system looks at.
#define ERROR_SUCCESS 0L
// The numbers match the Windows error codes.
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILE_EXISTS 80L
#define ERROR_DISK_FULL 112L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_TIMEOUT 1460L

// Failing calls store a code with SetLastError, and GetLastError reads it back after the call.
DWORD GetLastError();
void SetLastError(DWORD code);
