// The two folders every part of the client builds its paths from.
#pragma once

#include "base/cstring.h"

// The folder of the running executable, ending in a backslash.
CString GetProgramFolder();
// The user's data folder (application data + "tarnvale\"), ending in a
// backslash. Creates it and its Data\ folder on every call, so any path
// below Data\ can be written right after.
CString GetUserDataFolder();
