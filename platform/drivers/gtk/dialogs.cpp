// Modal pieces: popup menus, message boxes, file and folder choosers, and the
// clipboard. Each runs GTK's own nested loop, so other windows keep painting
// and their input keeps reaching the sink meanwhile, as in a Windows modal loop.
#include "drivers/gtk/internal.h"

#include <algorithm>
#include <vector>

namespace tv::gtk {
namespace {

// Return values of the Windows message box (IDOK is 1 ... IDNO is 7); they also serve as GTK
// response ids, since being positive keeps them apart from GTK's predefined negative responses.
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6,
              kIdNo = 7;

// Null for an unknown owner, so the dialog then has no transient parent.
GtkWindow* parent_of(drv::NativeWindow owner) {
    Window* w = find_window(owner);
    return w ? GTK_WINDOW(w->toplevel.get()) : nullptr;
}

// "&File" → "_File", "&&" → "&", "_" → "__": Windows mnemonics in GTK's spelling.
std::string mnemonic(const wchar_t* text) {
    // Example: "A&&B_C\tCtrl+X" becomes "A&B__C". A lone '&' at the very end fails the i + 1 check
    // and is copied as it stands.
    std::string in = to_utf8(text), out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&' && i + 1 < in.size()) {
            out += in[i + 1] == '&' ? "&" : "_";
            if (in[i + 1] == '&')
                ++i;
        } else if (in[i] == '_') {
            out += "__";
        } else if (in[i] == '\t') {
            break; // accelerator text after a tab is not shown in a popup
        } else {
            out += in[i];
        }
    }
    return out;
}

// Lives on d_popup_menu's stack and is shared by pointer with both handlers; it stays valid
// because the nested loop ends before the function returns.
struct MenuRun {
    GMainLoop* loop = nullptr;
    unsigned chosen = 0;
};

// Only an activated item writes here, so chosen stays 0 when the menu is dismissed; an item whose
// id is 0 looks the same as no choice.
void on_item(GtkMenuItem* item, gpointer data) {
    static_cast<MenuRun*>(data)->chosen =
        GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "tv-id"));
}

void on_menu_done(GtkMenuShell*, gpointer data) {
    g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
}

unsigned d_popup_menu(drv::NativeWindow owner, const drv::MenuItem* items, int count, int x,
                      int y) {
    // Returns 0 without a display or items, the same value as a dismissed menu.
    if (!state().display || !items || count <= 0)
        return 0;
    // g_object_ref_sink turns the menu's floating reference into an ordinary one, which the holder
    // then owns.
    GObjectPtr<GtkWidget> menu(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    MenuRun run;
    for (int i = 0; i < count; ++i) {
        const drv::MenuItem& it = items[i];
        GtkWidget* item;
        // Separators get no id and no "activate" handler.
        if (it.separator) {
            item = gtk_separator_menu_item_new();
        } else {
            std::string label = mnemonic(it.text);
            item = it.checked ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                              : gtk_menu_item_new_with_mnemonic(label.c_str());
            // Only checked items become check menu items, so unchecked ones show no empty box.
            if (it.checked)
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            gtk_widget_set_sensitive(item, !it.disabled);
            g_object_set_data(G_OBJECT(item), "tv-id", GUINT_TO_POINTER(it.id));
            g_signal_connect(item, "activate", G_CALLBACK(on_item), &run);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), item);
    }
    gtk_widget_show_all(menu.get());

    // x and y are screen coordinates, made relative to the anchor: with the window origin at (100,
    // 50), a point at (130, 80) gives a rectangle at (30, 30).
    Window* w = find_window(owner);
    GdkWindow* anchor =
        w ? gtk_widget_get_window(w->toplevel.get())
          : gdk_screen_get_root_window(gdk_display_get_default_screen(state().display));
    int ox = 0, oy = 0;
    gdk_window_get_origin(anchor, &ox, &oy);
    GdkRectangle at{x - ox, y - oy, 1, 1};
    run.loop = g_main_loop_new(nullptr, FALSE);
    // The item's "activate" comes after the shell's "deactivate" in the same
    // call, before the loop sees the quit: the choice is known when it ends.
    gulong done = g_signal_connect(menu.get(), "deactivate", G_CALLBACK(on_menu_done), &run);
    gtk_menu_popup_at_rect(GTK_MENU(menu.get()), anchor, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    if (gtk_widget_get_visible(menu.get())) // no pointer grab: the menu did not open
        g_main_loop_run(run.loop);
    // Disconnected before the loop is unreffed and the menu destroyed, so on_menu_done cannot run
    // against a loop that is gone.
    g_signal_handler_disconnect(menu.get(), done);
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(menu.get());
    return run.chosen;
}

int d_message_box(drv::NativeWindow owner, const wchar_t* text, const wchar_t* caption,
                  unsigned type) {
    if (!state().display)
        return 0;
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    // Bits 0xF0 pick the icon as in Windows: MB_ICONERROR 0x10, MB_ICONQUESTION 0x20,
    // MB_ICONWARNING 0x30, MB_ICONINFORMATION 0x40; anything else shows no icon type.
    switch (type & 0xF0) {
    case 0x10:
        kind = GTK_MESSAGE_ERROR;
        break;
    case 0x20:
        kind = GTK_MESSAGE_QUESTION;
        break;
    case 0x30:
        kind = GTK_MESSAGE_WARNING;
        break;
    case 0x40:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    // The text goes through "%s", so percent signs in it are shown literally and not read as
    // format directives.
    GtkWidget* dlg = gtk_message_dialog_new(parent_of(owner), GTK_DIALOG_MODAL, kind,
                                            GTK_BUTTONS_NONE, "%s", to_utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dlg), caption ? to_utf8(caption).c_str() : "Error");
    gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
    struct Button {
        const char* label;
        int id;
    };
    std::vector<Button> buttons;
    // The low four bits pick the button set as in Windows, from MB_OKCANCEL (1) to MB_RETRYCANCEL
    // (5); any other value gives a lone OK.
    switch (type & 0xF) {
    case 1:
        buttons = {{"_OK", kIdOk}, {"_Cancel", kIdCancel}};
        break;
    case 2:
        buttons = {{"_Abort", kIdAbort}, {"_Retry", kIdRetry}, {"_Ignore", kIdIgnore}};
        break;
    case 3:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}, {"_Cancel", kIdCancel}};
        break;
    case 4:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}};
        break;
    case 5:
        buttons = {{"_Retry", kIdRetry}, {"_Cancel", kIdCancel}};
        break;
    default:
        buttons = {{"_OK", kIdOk}};
        break;
    }
    for (const Button& b : buttons)
        gtk_dialog_add_button(GTK_DIALOG(dlg), b.label, b.id);
    // Example: type 0x104 gives def 1, making "_No" the default of Yes/No; an index past the end
    // clamps to the last button. The list is never empty, so size() - 1 cannot wrap.
    std::size_t def = (type >> 8) & 0xF; // MB_DEFBUTTON2 = 0x100, ...
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), buttons[std::min(def, buttons.size() - 1)].id);
    // Closing from the title bar yields a negative GTK response, so r > 0 means a button was
    // pressed.
    int r = gtk_dialog_run(GTK_DIALOG(dlg));
    gtk_widget_destroy(dlg);
    if (r > 0)
        return r;
    // Closed from the title bar: Windows answers Cancel where there is one;
    // boxes without Cancel answer their "no" button.
    for (const Button& b : buttons)
        if (b.id == kIdCancel)
            return kIdCancel;
    // Traced: Yes/No gives No, Abort/Retry/Ignore gives Abort, a lone OK gives OK.
    return buttons.size() == 1 ? kIdOk : buttons[1].id == kIdNo ? kIdNo : kIdAbort;
}

bool d_set_clipboard(const wchar_t* text) {
    if (!state().display)
        return false;
    // The byte length is passed explicitly along with the UTF-8 text.
    std::string t = to_utf8(text);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), t.c_str(), gint(t.size()));
    return true;
}

// Returns the full length in wide characters, without the terminator, even when the copy is cut
// short: "hello" with capacity 3 writes "he" plus 0 and returns 5. Returns -1 without a display or
// clipboard text.
int d_get_clipboard(wchar_t* out, int capacity) {
    if (!state().display)
        return -1;
    GMemPtr<gchar> t(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    if (!t)
        return -1;
    std::wstring s = to_wide(t.get());
    if (out && capacity > 0) {
        std::size_t n = std::min<std::size_t>(s.size(), std::size_t(capacity - 1));
        std::copy_n(s.data(), n, out);
        out[n] = 0;
    }
    return int(s.size());
}

// Backslashes become slashes, so Windows-style paths name the same place.
std::string unix_path(const wchar_t* p) {
    std::string s = to_utf8(p);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The dialog is destroyed on every path; false means it was cancelled, had no filename, could not
// be converted, or copy_out refused.
bool run_chooser(GtkWidget* dlg, wchar_t* out, int capacity) {
    bool ok = false;
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        GMemPtr<gchar> name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg)));
        if (name) {
            // GTK gives filenames in the file system's encoding; they are converted to UTF-8
            // before widening.
            GMemPtr<gchar> utf8(g_filename_to_utf8(name.get(), -1, nullptr, nullptr, nullptr));
            ok = utf8 && copy_out(to_wide(utf8.get()), out, capacity);
        }
    }
    gtk_widget_destroy(dlg);
    return ok;
}

bool d_choose_file(drv::NativeWindow owner, bool save, const wchar_t* title, const wchar_t* initial,
                   wchar_t* out, int capacity) {
    if (!state().display || !out || capacity <= 0)
        return false;
    GtkWidget* dlg = gtk_file_chooser_dialog_new(
        title ? to_utf8(title).c_str() : (save ? "Save As" : "Open"), parent_of(owner),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(dlg);
    // Only save dialogs ask before replacing an existing file.
    gtk_file_chooser_set_do_overwrite_confirmation(fc, save);
    std::string start = unix_path(initial);
    // A directory opens the chooser there. When saving, a file path opens its folder, if that
    // exists, with the name filled in; when opening, that file is preselected.
    if (!start.empty()) {
        if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(fc, start.c_str());
        } else if (save) {
            GMemPtr<gchar> dir(g_path_get_dirname(start.c_str())),
                base(g_path_get_basename(start.c_str()));
            if (g_file_test(dir.get(), G_FILE_TEST_IS_DIR))
                gtk_file_chooser_set_current_folder(fc, dir.get());
            gtk_file_chooser_set_current_name(fc, base.get());
        } else {
            gtk_file_chooser_set_filename(fc, start.c_str());
        }
    }
    return run_chooser(dlg, out, capacity);
}

bool d_choose_folder(drv::NativeWindow owner, const wchar_t* title, wchar_t* out, int capacity) {
    if (!state().display || !out || capacity <= 0)
        return false;
    GtkWidget* dlg = gtk_file_chooser_dialog_new(
        title ? to_utf8(title).c_str() : "Select Folder", parent_of(owner),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
        GTK_RESPONSE_ACCEPT, nullptr);
    return run_chooser(dlg, out, capacity);
}

} // namespace

void fill_dialog_entries(drv::Driver& d) {
    d.popup_menu = d_popup_menu;
    d.message_box = d_message_box;
    d.set_clipboard_text = d_set_clipboard;
    d.get_clipboard_text = d_get_clipboard;
    d.choose_file = d_choose_file;
    d.choose_folder = d_choose_folder;
}

} // namespace tv::gtk
