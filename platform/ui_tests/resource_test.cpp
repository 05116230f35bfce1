// Resources embedded from res/ at build time, found by number.
#include "ui_env.h"

#include "gfx/gdi.h"

using namespace tvtest;

namespace {

// Checks resources embedded at build time and looked up by number, through the string, bitmap,
// icon, image, menu and raw-resource calls. It also checks that a null module and the program's
// own module handle find the same resource table, and that the wrong kind or an unknown number
// gives nothing back.
TEST(ResourceTest, StringsBitmapsIconsAndRawBytesByNumber) {
    wchar_t buf[64];
    EXPECT_EQ(LoadStringW(nullptr, 101, buf, 64), 18);
    EXPECT_STREQ(buf, L"关于 Moorfell(&A)...");
    // A five-slot buffer holds four characters and the terminator, and the result counts only the
    // characters copied.
    EXPECT_EQ(LoadStringW(nullptr, 101, buf, 5), 4) << "cut to the buffer";
    EXPECT_STREQ(buf, L"关于 M");
    EXPECT_EQ(tv::win::load_string(nullptr, 102), L"two\r\nlines");
    // A missing string returns 0 and still writes a terminator, so buf is empty rather than stale.
    EXPECT_EQ(LoadStringW(nullptr, 999, buf, 64), 0);
    EXPECT_EQ(buf[0], 0);

    HBITMAP bmp = LoadBitmapW(nullptr, MAKEINTRESOURCEW(131));
    ASSERT_TRUE(bmp);
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 6);
    // The height can be negative for top-down bitmaps, so only its size is checked.
    EXPECT_EQ(std::abs(bm.bmHeight), 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);

    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(128));
    EXPECT_TRUE(icon);
    DestroyIcon(icon);
    // LoadResourceImage also accepts the number written as text with a leading #.
    EXPECT_TRUE(LoadResourceImage(nullptr, L"#128", IMAGE_ICON, 16, 16));
    HANDLE via_gdi = LoadImageW(nullptr, MAKEINTRESOURCEW(131), IMAGE_BITMAP, 0, 0, 0);
    EXPECT_TRUE(via_gdi) << "LoadImageW finds module resources too";
    DeleteObject(via_gdi);
    EXPECT_FALSE(LoadImageW(nullptr, MAKEINTRESOURCEW(131), IMAGE_ICON, 16, 16, 0))
        << "a bitmap is not an icon";

    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(131), RT_BITMAP);
    ASSERT_TRUE(r);
    auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
    EXPECT_EQ(SizeofResource(nullptr, r), 75u);
    // The raw resource holds the embedded file's own bytes, not a converted bitmap.
    EXPECT_EQ(bytes[1], 'P') << "the file's own bytes";

    // The module that contains the function program_module is the program itself, because the
    // layer is linked into it.
    EXPECT_EQ(tv::win::module_of(reinterpret_cast<const void*>(&tv::win::program_module)),
              tv::win::program_module())
        << "the layer is linked into the program here";
    EXPECT_EQ(tv::win::this_module(), tv::win::program_module());
    EXPECT_TRUE(LoadMenuW(tv::win::program_module(), MAKEINTRESOURCEW(136)))
        << "the program's handle names the same table as null";
}

// A number that exists only as another kind of resource, or does not exist at all, gives null.
// Plain text names do not match, because lookup is by number.
TEST(ResourceTest, MissingOrWrongKindGivesNothing) {
    EXPECT_FALSE(LoadBitmapW(nullptr, MAKEINTRESOURCEW(128))) << "an icon is not a bitmap";
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCEW(131)));
    EXPECT_FALSE(LoadMenuW(nullptr, MAKEINTRESOURCEW(1)));
    EXPECT_FALSE(LoadBitmapW(nullptr, L"red.png")) << "names are numbers";
    EXPECT_FALSE(LoadBitmapW(nullptr, L"#99999999"));
    EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCEW(131), MAKEINTRESOURCEW(77)));
    auto other = reinterpret_cast<HINSTANCE>(0x1000);
    EXPECT_FALSE(LoadMenuW(other, MAKEINTRESOURCEW(136))) << "another module's table";
}

} // namespace
