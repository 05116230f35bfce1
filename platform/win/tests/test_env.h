// Shared set-up of the window tests: a private runtime folder, the headless
// driver, and a fixture that cleans up windows and queued messages.
#pragma once

#include "drivers/headless/headless.h"
#include "win/driver_select.h"
#include "win/winuser.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvtest {

// The runtime folder this process uses as XDG_RUNTIME_DIR.
const std::string& runtime_dir();

// A window procedure made of a std::function, stored in GWLP_USERDATA.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
ATOM register_test_class(const wchar_t* name, UINT style = 0, HBRUSH brush = nullptr);
HWND make_window(const wchar_t* cls, DWORD style, RECT r, HWND parent = nullptr, int id = 0,
                 DWORD ex_style = 0);
// Sets the handler; unhandled messages go to DefWindowProcW when it returns -999.
void set_handler(HWND hwnd, Handler h);
constexpr LRESULT kDefault = -999;

// Dispatches everything queued now (not waiting) and returns the messages seen.
std::vector<UINT> pump();

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace tvtest
