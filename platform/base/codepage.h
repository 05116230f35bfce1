// Code page conversions. Every code page the system names (ANSI, OEM, the
// thread's ANSI page and UTF-8) is UTF-8 here, so text round-trips whole.
#pragma once

#include "base/types.h"

#include <string>
#include <string_view>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst,
                        int dst_len);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst,
                        int dst_len, LPCSTR default_char, PBOOL used_default);

namespace tv {

bool known_code_page(UINT code_page);

// Invalid sequences become U+FFFD; the count of them is returned through `bad`.
std::wstring utf8_to_wide(std::string_view text, std::size_t* bad = nullptr);
// Code points that are not Unicode scalar values are written as U+FFFD.
std::string wide_to_utf8(std::wstring_view text, std::size_t* bad = nullptr);

} // namespace tv
