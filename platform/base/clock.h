// Millisecond tick counts since the system started (suspended time included,
// as on Windows).
#pragma once

#include "base/types.h"

// Wraps to 0 after about 49.7 days, as callers that subtract ticks expect.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
