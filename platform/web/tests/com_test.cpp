// Strings, values and ids of the component object shapes.
#include "web/browser.h"
#include "web/document.h"

#include <gtest/gtest.h>

namespace {

TEST(Com, StringsAndValues) {
    BSTR s = SysAllocString(L"页面 ok");
    // The length counts UTF-16 units: two ideographs, a space and two letters make 5.
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_STREQ(s, L"页面 ok");
    // Only the first 3 characters are copied, and the string is still terminated.
    BSTR part = SysAllocStringLen(L"abcdef", 3);
    EXPECT_EQ(SysStringLen(part), 3u);
    EXPECT_STREQ(part, L"abc");
    EXPECT_EQ(SysStringLen(nullptr), 0u) << "null is the empty string";
    SysFreeString(part);
    // Freeing null is allowed and does nothing.
    SysFreeString(nullptr);

    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = s;
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // VariantCopy duplicates the string, so clearing both a and b frees two separate strings,
    // including s through a.
    EXPECT_NE(b.bstrVal, a.bstrVal) << "a copy owns its own string";
    EXPECT_STREQ(b.bstrVal, L"页面 ok");
    VariantClear(&a);
    VariantClear(&b);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Com, TheBrowserClassIdNamesItsWindowClass) {
    wchar_t text[39];
    // 39 is the 38 characters of a braced GUID plus its terminator; a buffer of 38 fails with 0.
    ASSERT_EQ(StringFromGUID2(CLSID_WebBrowser, text, 39), 39);
    EXPECT_STREQ(text, tv::web::kBrowserClassName);
    EXPECT_EQ(StringFromGUID2(CLSID_WebBrowser, text, 38), 0) << "too small";
    EXPECT_TRUE(IsEqualGUID(IID_IUnknown, IID_IUnknown));
    EXPECT_FALSE(IsEqualGUID(IID_IDocHostUIHandler, IID_IDocHostUIHandler2));
}

TEST(Com, HostNamesOfAddresses) {
    // User info and port are stripped and case is kept; brackets are removed from an IPv6 host; an
    // address with no authority, or an empty one, gives an empty host.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"http://127.0.0.1:18081/web/baoku.php?1700000000", L"127.0.0.1"},
        {L"https://user:pw@Example.test/a", L"Example.test"},
        {L"http://host?q=1", L"host"},
        {L"http://[::1]:8080/", L"::1"},
        {L"about:blank", L""},
        {L"", L""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(tv::web::host_of(url), host) << url;
}

} // namespace
