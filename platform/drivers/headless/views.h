// Between the headless driver's window part and its child views: the views
// fill their table entries, follow their parent windows and reset with them.
#pragma once

#include "base/types.h"
#include "drivers/driver.h"

namespace tv::headless::detail {

void fill_view_entries(drv::Driver& d);
// The parent window is gone: so are its views.
void drop_views_of(drv::NativeWindow parent);
void reset_views();
// The native window of a top-level window handle, 0 when there is none.
drv::NativeWindow native_of(HWND top);

} // namespace tv::headless::detail
