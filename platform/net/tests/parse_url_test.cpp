/*
 * Runs AfxParseURL over a table of URLs, each with its expected result, service, server, object
 * and port, then tries a null URL. It also checks that encode_url_for_transfer escapes blanks and
 * non-ASCII characters and leaves every other character as it is.
 */
#include "net/parse_url.h"

#include <gtest/gtest.h>

namespace {

TEST(AfxParseURL, SplitsServiceServerObjectAndPort) {
    struct Case {
        const wchar_t* url;
        BOOL ok;
        DWORD service;
        const wchar_t* server;
        const wchar_t* object;
        INTERNET_PORT port;
        // Each expectation prints this text on failure, so a failing row names its own case.
        const char* why;
    } cases[] = {
        {L"http://127.0.0.1:18081/api/client/message.php", TRUE, AFX_INET_SERVICE_HTTP,
         L"127.0.0.1", L"/api/client/message.php", 18081, "the form post's address"},
        {L"http://example.org", TRUE, AFX_INET_SERVICE_HTTP, L"example.org", L"/", 80,
         "no path gives /, no port the default"},
        {L"HTTP://Example.org/a?x=1#f", TRUE, AFX_INET_SERVICE_HTTP, L"Example.org", L"/a?x=1#f",
         80, "scheme in capitals; query and fragment stay in the object"},
        {L"http://h?q=1", TRUE, AFX_INET_SERVICE_HTTP, L"h", L"/?q=1", 80,
         "query right after the host"},
        {L"https://h:8443/x", TRUE, AFX_INET_SERVICE_HTTPS, L"h", L"/x", 8443, "https"},
        {L"ftp://h/f", TRUE, AFX_INET_SERVICE_FTP, L"h", L"/f", 21, "ftp default port"},
        {L"http://user:pw@h:81/", TRUE, AFX_INET_SERVICE_HTTP, L"h", L"/", 81,
         "credentials are not part of the server"},
        {L"http://[::1]:9/p", TRUE, AFX_INET_SERVICE_HTTP, L"::1", L"/p", 9, "IPv6 literal"},
        {L"  http://h/p  ", TRUE, AFX_INET_SERVICE_HTTP, L"h", L"/p", 80, "outer blanks"},
        {L"http://h:0/", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "port 0"},
        {L"http://h:65536/", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "port too large"},
        {L"http://h:8x/", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "port not a number"},
        {L"http:///path", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "no server"},
        {L"127.0.0.1/web", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "no scheme"},
        {L"", FALSE, AFX_INET_SERVICE_UNK, L"", L"", 0, "empty"},
    };
    for (const auto& c : cases) {
        // 77 is a value no row expects, so the check below proves the parser wrote the service
        // even on failure; every failing row expects AFX_INET_SERVICE_UNK.
        DWORD service = 77;
        CString server, object;
        INTERNET_PORT port = 0;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok) << c.why;
        EXPECT_EQ(service, c.service) << c.why;
        // Server, object and port are compared only on success; the empty strings and 0 in the
        // failing rows are never checked.
        if (c.ok) {
            EXPECT_EQ(server, c.server) << c.why;
            EXPECT_EQ(object, c.object) << c.why;
            EXPECT_EQ(port, c.port) << c.why;
        }
    }
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    // The null pointer is tried outside the table, and only its return value is checked.
    EXPECT_FALSE(AfxParseURL(nullptr, service, server, object, port));
}

TEST(EncodeUrlForTransfer, EncodesBlanksAndNonAsciiOnly) {
    // A blank becomes %20 and the Chinese character becomes its UTF-8 bytes as %XX; the characters
    // ?, & and = are kept.
    EXPECT_EQ(tv::encode_url_for_transfer(L"http://h/a b?os=Debian 12&t=时"),
              "http://h/a%20b?os=Debian%2012&t=%E6%97%B6");
    // Percent signs already present pass through unchanged, even a lone one at the end, so an
    // encoded URL is not encoded twice.
    EXPECT_EQ(tv::encode_url_for_transfer(L"http://h/%41?x=1&y=%"), "http://h/%41?x=1&y=%");
}

} // namespace
