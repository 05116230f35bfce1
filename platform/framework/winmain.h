// Include in exactly one source file of a program to give it the framework's
// entry point (the application object is the program's global CWinApp).
// A program linked with the gtk display driver (which defines
// TV_HAVE_GTK_DRIVER for its users) offers it for displays; otherwise only
// the headless driver exists.
#pragma once

#include "framework/winapp.h"
#include "win/driver_select.h"

#ifdef TV_HAVE_GTK_DRIVER
#include "drivers/gtk/gtk_driver.h"
#endif

int main(int argc, char** argv) {
#ifdef TV_HAVE_GTK_DRIVER
    tv::win::register_display_driver(tv::drv::gtk_driver());
#endif
    return AfxWinMain(argc, argv);
}
