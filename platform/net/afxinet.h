// The internet classes in one include.
#pragma once

#include "net/cfile.h"
#include "net/http_connection.h"
#include "net/http_file.h"
#include "net/inet_types.h"
#include "net/internet_exception.h"
#include "net/internet_session.h"
#include "net/parse_url.h"
