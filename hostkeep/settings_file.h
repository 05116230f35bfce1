// Where Hostkeep finds the shared settings file.
#pragma once

#include "base/cstring.h"

namespace hostkeep {
// The user data folder's Data\Settings.ini; the folders are created on the way.
CString settings_file();
// The Run key path for this process (the 32-bit view on a 64-bit kernel).
const char* run_key_path();
} // namespace hostkeep
