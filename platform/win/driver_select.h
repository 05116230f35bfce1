// Which display driver the window layer runs on. Programs choose once at
// start (the framework's program entry does it); tests install the headless
// driver directly.
#pragma once

#include "drivers/driver.h"

#include <string>

namespace tv::win {

// Installs the driver; the first window created afterwards uses it. Returns
// false when another driver is already in use or the driver fails to start.
bool use_driver(const drv::Driver* d);

// A program that links a display driver (the gtk one) names it here before
// the program entry chooses; without one, only the headless driver exists.
void register_display_driver(const drv::Driver* d);

// The driver a program should run on: TARNVALE_DRIVER=headless, or no display,
// picks the headless driver; TARNVALE_DRIVER=gtk, or a display, the registered
// display driver. Null with a message in `error` when that is not there.
const drv::Driver* choose_driver(std::string* error);

// The driver in use (an empty table before one is chosen): for layers that
// drive native views themselves, such as the web browser control.
const drv::Driver& current_driver();

} // namespace tv::win
