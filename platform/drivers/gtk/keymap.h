// GDK key values to Windows virtual-key codes and back.
#pragma once

namespace tv::gtk {

// The virtual key of an unshifted key value (the key's first level), or 0.
unsigned vk_from_keyval(unsigned keyval);
// The unshifted key value of a virtual key, or 0 when it has none.
unsigned keyval_from_vk(unsigned vk);
// The character Windows pairs with a key that no input method consumed
// (Return, Escape, Tab, Back, Control+letter), or 0.
char32_t control_char(unsigned vk, unsigned mods);

} // namespace tv::gtk
