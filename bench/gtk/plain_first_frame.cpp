// The baseline: a plain GTK program that shows an empty 900 x 650 window and
// prints the milliseconds from the start time it was given (the parent's
// clock just before it started us) to the end of its first drawn frame.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

gboolean drawn_cb(GtkWidget*, cairo_t*, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    double start = std::atof(argv[1]);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr))
        return 1;
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(w), 900, 650);
    bool drawn = false;
    g_signal_connect_after(w, "draw", G_CALLBACK(drawn_cb), &drawn);
    gtk_widget_show(w);
    while (!drawn)
        g_main_context_iteration(nullptr, TRUE);
    gdk_display_sync(gdk_display_get_default());
    std::printf("%.3f\n", now_ms() - start);
    return 0;
}
