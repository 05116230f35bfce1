/*
 * Checks the GTK key table in both directions, and the control characters that go with keys.
 * Single key values map to virtual-key codes; every virtual key that has a key value maps back to
 * the same code; and a key with its modifiers yields either a control character or zero.
 */
#include "drivers/gtk/keymap.h"

#include "drivers/driver.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace tv::gtk {
namespace {

// A key value in either case maps to the upper-case letter code. Keypad Enter, and ISO_Left_Tab as
// sent with Shift+Tab, fall on the same code as the main key.
TEST(GtkKeymap, KeyValuesMapToVirtualKeys) {
    struct Case {
        unsigned keyval, vk;
    } cases[] = {
        {GDK_KEY_a, 'A'},
        {GDK_KEY_Z, 'Z'},
        {GDK_KEY_0, '0'},
        {GDK_KEY_9, '9'},
        {GDK_KEY_F1, 0x70},
        {GDK_KEY_F12, 0x7B},
        {GDK_KEY_Left, 0x25},
        {GDK_KEY_Down, 0x28},
        {GDK_KEY_Return, 0x0D},
        {GDK_KEY_KP_Enter, 0x0D},
        {GDK_KEY_Escape, 0x1B},
        {GDK_KEY_Tab, 0x09},
        {GDK_KEY_ISO_Left_Tab, 0x09},
        {GDK_KEY_BackSpace, 0x08},
        {GDK_KEY_Delete, 0x2E},
        {GDK_KEY_Home, 0x24},
        {GDK_KEY_End, 0x23},
        {GDK_KEY_Page_Up, 0x21},
        {GDK_KEY_Page_Down, 0x22},
        {GDK_KEY_Shift_R, 0x10},
        {GDK_KEY_Control_L, 0x11},
        {GDK_KEY_Alt_L, 0x12},
        {GDK_KEY_KP_5, 0x65},
        {GDK_KEY_space, 0x20},
        {0x1004F60, 0},      // a Unicode key value (你) has no key of its own
        {GDK_KEY_exclam, 0}, // shifted symbols are named by their unshifted key, not here
    };
    for (const Case& c : cases)
        EXPECT_EQ(vk_from_keyval(c.keyval), c.vk) << std::hex << c.keyval;
}

// Only codes that have a key value are checked, so this tests round trips, not coverage. Code 0xE7
// must have no key value.
TEST(GtkKeymap, EveryMappedVirtualKeyComesBack) {
    for (unsigned vk = 1; vk < 256; ++vk) {
        if (unsigned keyval = keyval_from_vk(vk)) {
            EXPECT_EQ(vk_from_keyval(keyval), vk) << std::hex << vk;
        }
    }
    EXPECT_EQ(keyval_from_vk(0xE7), 0u);
}

// Control with a letter gives the letter's place in the alphabet: C gives 3, and V gives 22 even
// with Shift. Control together with Alt, or a key with no control meaning, gives 0.
TEST(GtkKeymap, ControlCharactersPairedWithKeys) {
    struct Case {
        unsigned vk, mods;
        char32_t ch;
    } cases[] = {
        {0x0D, 0, U'\r'},
        {0x1B, 0, 0x1B},
        {0x08, 0, 0x08},
        {0x09, 0, U'\t'},
        {0x09, drv::kModControl, 0}, // Control+Tab switches, types nothing
        {'C', drv::kModControl, 3},
        {'V', drv::kModControl | drv::kModShift, 22},
        {'C', drv::kModControl | drv::kModAlt, 0}, // AltGr combinations are text, not control
        {'C', 0, 0},
        {0x74, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control_char(c.vk, c.mods), c.ch) << std::hex << c.vk << " mods " << c.mods;
}

} // namespace
} // namespace tv::gtk
