// The three server addresses of the client, in one place. Each is a base
// address without a trailing slash; every request adds only its path.
// TARNVALE_PACKAGE_SERVER, TARNVALE_API_SERVER and TARNVALE_HOME_SITE
// override the built-in addresses of the local catalogue server.
#pragma once

#include "base/cstring.h"

CString GetPackageServer();
CString GetApiServer();
CString GetHomeSite();
