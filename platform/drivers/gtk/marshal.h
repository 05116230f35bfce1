// Driver entries called from a thread other than GTK's are carried over to
// the GTK thread and waited for: GTK is not thread-safe, and the window layer
// calls down from whichever thread owns a window.
#pragma once

#include "drivers/driver.h"

#include <functional>

namespace tv::gtk {

// Notes the calling thread as GTK's own.
void set_gtk_thread();
bool on_gtk_thread();
// Runs `job` on the GTK thread and returns when it has run.
void run_on_gtk_thread(const std::function<void()>& job);

// The table whose entries hop to the GTK thread before calling `direct`'s.
drv::Driver marshalled(const drv::Driver& direct);

} // namespace tv::gtk
