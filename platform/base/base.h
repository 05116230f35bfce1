// Everything of the base layer in one include, for the system's own code.
#pragma once

#include "base/codepage.h"
#include "base/crt.h"
#include "base/cstring.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/types.h"
