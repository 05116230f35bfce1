// Kindlebay: the tray-resident client.
#include "MoorfellApp.h"

#include "drivers/gtk/gtk_driver.h"
#include "drivers/gtk/web_views.h"
#include "win/driver_select.h"

// Constructed during static initialization, so it exists before main registers the GTK driver and
// web views and calls AfxWinMain.
CMoorfellApp theApp;

int main(int argc, char** argv) {
    tv::win::register_display_driver(tv::drv::gtk_driver());
    tv::gtk::register_web_views();
    return AfxWinMain(argc, argv);
}
