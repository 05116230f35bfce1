/*
 * Translates between GDK key values and virtual-key codes in both directions. Contiguous ranges
 * (letters, digits, keypad digits, F1 to F24) are handled by arithmetic, and every other key
 * through the kKeys table, searched linearly. control_char picks the character a key press carries
 * when no input method took it. In the shown driver, hot key registration uses keyval_from_vk,
 * while key input uses vk_from_keyval and control_char.
 */
#include "drivers/gtk/keymap.h"

#include "drivers/driver.h"

#include <gdk/gdkkeysyms.h>

namespace tv::gtk {
namespace {

// One key value to virtual-key pairing; several key values may share one virtual key.
struct Pair {
    unsigned keyval, vk;
};

// Keys that are not letters, digits or function keys.
constexpr Pair kKeys[] = {
    {GDK_KEY_BackSpace, 0x08},   {GDK_KEY_Tab, 0x09},         {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Return, 0x0D},      {GDK_KEY_KP_Enter, 0x0D},    {GDK_KEY_Shift_L, 0x10},
    {GDK_KEY_Shift_R, 0x10},     {GDK_KEY_Control_L, 0x11},   {GDK_KEY_Control_R, 0x11},
    {GDK_KEY_Alt_L, 0x12},       {GDK_KEY_Alt_R, 0x12},       {GDK_KEY_Meta_L, 0x12},
    {GDK_KEY_Pause, 0x13},       {GDK_KEY_Caps_Lock, 0x14},   {GDK_KEY_Escape, 0x1B},
    {GDK_KEY_space, 0x20},       {GDK_KEY_Page_Up, 0x21},     {GDK_KEY_Page_Down, 0x22},
    {GDK_KEY_End, 0x23},         {GDK_KEY_Home, 0x24},        {GDK_KEY_Left, 0x25},
    {GDK_KEY_Up, 0x26},          {GDK_KEY_Right, 0x27},       {GDK_KEY_Down, 0x28},
    {GDK_KEY_Print, 0x2C},       {GDK_KEY_Insert, 0x2D},      {GDK_KEY_Delete, 0x2E},
    {GDK_KEY_KP_Delete, 0x2E},   {GDK_KEY_KP_Home, 0x24},     {GDK_KEY_KP_End, 0x23},
    {GDK_KEY_KP_Left, 0x25},     {GDK_KEY_KP_Up, 0x26},       {GDK_KEY_KP_Right, 0x27},
    {GDK_KEY_KP_Down, 0x28},     {GDK_KEY_KP_Page_Up, 0x21},  {GDK_KEY_KP_Page_Down, 0x22},
    {GDK_KEY_KP_Insert, 0x2D},   {GDK_KEY_Super_L, 0x5B},     {GDK_KEY_Super_R, 0x5C},
    {GDK_KEY_Menu, 0x5D},        {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Decimal, 0x6E},  {GDK_KEY_KP_Divide, 0x6F},
    {GDK_KEY_Num_Lock, 0x90},    {GDK_KEY_Scroll_Lock, 0x91}, {GDK_KEY_semicolon, 0xBA},
    {GDK_KEY_equal, 0xBB},       {GDK_KEY_comma, 0xBC},       {GDK_KEY_minus, 0xBD},
    {GDK_KEY_period, 0xBE},      {GDK_KEY_slash, 0xBF},       {GDK_KEY_grave, 0xC0},
    {GDK_KEY_bracketleft, 0xDB}, {GDK_KEY_backslash, 0xDC},   {GDK_KEY_bracketright, 0xDD},
    {GDK_KEY_apostrophe, 0xDE},
};

} // namespace

// Lower-case letters fold to upper case (GDK_KEY_c gives 'C'); digit key values already equal the
// ASCII digits and pass through. The keypad and function keys are offset: KP_5 gives 0x65, F3
// gives 0x72.
unsigned vk_from_keyval(unsigned k) {
    if (k >= GDK_KEY_a && k <= GDK_KEY_z)
        return k - GDK_KEY_a + 'A';
    if (k >= GDK_KEY_A && k <= GDK_KEY_Z)
        return k;
    if (k >= GDK_KEY_0 && k <= GDK_KEY_9)
        return k;
    if (k >= GDK_KEY_KP_0 && k <= GDK_KEY_KP_9)
        return k - GDK_KEY_KP_0 + 0x60;
    if (k >= GDK_KEY_F1 && k <= GDK_KEY_F24)
        return k - GDK_KEY_F1 + 0x70;
    // First match wins; unmapped key values give 0.
    for (const Pair& p : kKeys)
        if (p.keyval == k)
            return p.vk;
    return 0;
}

// Letters return the lower-case key value, the key's unshifted level. Function keys stop at 0x87,
// which is F1 plus 23, i.e. F24.
unsigned keyval_from_vk(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z')
        return vk - 'A' + GDK_KEY_a;
    if (vk >= '0' && vk <= '9')
        return vk;
    if (vk >= 0x60 && vk <= 0x69)
        return vk - 0x60 + GDK_KEY_KP_0;
    if (vk >= 0x70 && vk <= 0x87)
        return vk - 0x70 + GDK_KEY_F1;
    // So 0x0D resolves to Return rather than KP_Enter, and 0x12 to Alt_L rather than Alt_R or
    // Meta_L.
    for (const Pair& p : kKeys)
        if (p.vk == vk)
            return p.keyval; // the first entry is the main key of the pair
    return 0;
}

// Backspace, Return and Escape carry their character whatever the modifiers are; Tab carries one
// only without Control or Alt.
char32_t control_char(unsigned vk, unsigned mods) {
    switch (vk) {
    case 0x08:
        return 0x08;
    case 0x09:
        return (mods & (drv::kModControl | drv::kModAlt)) ? 0 : U'\t';
    case 0x0D:
        return U'\r';
    case 0x1B:
        return 0x1B;
    default:
        break;
    }
    // Control+letter types the control character (Control+C is 3), as the
    // edit controls' clipboard keys expect.
    if ((mods & drv::kModControl) && !(mods & drv::kModAlt) && vk >= 'A' && vk <= 'Z')
        return char32_t(vk - 'A' + 1);
    return 0;
}

} // namespace tv::gtk
