// Everything of the base layer in one include, for the system's own code.
#pragma once

#include "base/clock.h"
#include "base/cmdline.h"
#include "base/codepage.h"
#include "base/crt.h"
#include "base/cstring.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/handle.h"
#include "base/mutex.h"
#include "base/process.h"
#include "base/runtime.h"
#include "base/shell.h"
#include "base/sync.h"
#include "base/thread.h"
#include "base/types.h"
