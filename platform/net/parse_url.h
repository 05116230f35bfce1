// Splitting an address into service, server, object and port.
#pragma once

#include "base/cstring.h"
#include "net/inet_types.h"

#include <optional>
#include <string>
#include <string_view>

// Splits `url` ("http://host:port/path?query") into its parts. The object is
// the path with query and fragment, "/" when the address has none; the port is
// the scheme's default when the address names none. FALSE for text that is not
// an absolute address with a server, or whose port is not a number 1..65535;
// the service type is then AFX_INET_SERVICE_UNK.
BOOL AfxParseURL(LPCTSTR url, DWORD& service_type, CString& server, CString& object,
                 INTERNET_PORT& port);

namespace tv {

struct ParsedUrl {
    DWORD service = AFX_INET_SERVICE_UNK;
    std::wstring scheme; // lower case
    std::wstring user;
    std::wstring password;
    std::wstring server; // without the brackets of an IPv6 literal
    std::wstring object;
    INTERNET_PORT port = 0;
};

std::optional<ParsedUrl> parse_url(std::wstring_view url);

// The address libcurl gets: bytes outside printable ASCII and blanks are
// percent-encoded (as a browser does), everything else stays as written.
std::string encode_url_for_transfer(std::wstring_view url);

} // namespace tv
