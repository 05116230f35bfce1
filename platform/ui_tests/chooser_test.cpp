// The display's choosers in the framework's and the shell's shapes, and the
// shell's file icons, on the headless driver's scripted answers.
#include "ui_env.h"

#include "base/path.h"
#include "framework/file_dialog.h"
#include "web/shell.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tvtest;
namespace headless = tv::headless;
namespace fs = std::filesystem;

namespace {

// Fixture with no members of its own, built on WinTest.
class Choosers : public WinTest {};

TEST_F(Choosers, FilesFoldersAndCancelling) {
    HWND owner = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    CWnd parent;
    parent.Attach(owner);
    // The next dialog answers with this path, which has non-ASCII folders and two dots in its
    // name.
    headless::script_choice(std::wstring(L"/home/u/文档/报告.final.txt"));
    CFileDialog file(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"所有文件(*.*)|*.*||", &parent);
    ASSERT_EQ(file.DoModal(), IDOK);
    EXPECT_EQ(file.GetPathName(), CString(tv::windows_path("/home/u/文档/报告.final.txt").c_str()));
    EXPECT_EQ(file.GetFileName(), L"报告.final.txt");
    // Only the last extension is dropped: "报告.final.txt" gives "报告.final".
    EXPECT_EQ(file.GetFileTitle(), L"报告.final");
    // The modal loop must enable the owner again when it ends.
    EXPECT_TRUE(parent.IsWindowEnabled()) << "the owner comes back";
    // A scripted nullopt makes the dialog end as cancelled.
    headless::script_choice(std::nullopt);
    EXPECT_EQ(file.DoModal(), IDCANCEL);

    headless::script_choice(std::wstring(L"/srv/games"));
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = name;
    info.lpszTitle = L"选择文件夹目录";
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_TRUE(chosen);
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(CString(path), CString(tv::windows_path("/srv/games").c_str()));
    // The display name gets only the last path component.
    EXPECT_STREQ(name, L"games");
    // The returned item list belongs to the caller and is freed here.
    CoTaskMemFree(chosen);
    // The script was used up by the call above, so this call has no answer.
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr) << "no script: cancelled";
    parent.Detach();
}

TEST_F(Choosers, FileIconsByKind) {
    // mkdtemp replaces the XXXXXX and creates a fresh folder, so runs do not collide.
    char tmpl[] = "/tmp/tv-shell-icons-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    std::ofstream(dir + "/a.txt") << "a";
    std::ofstream(dir + "/b.TXT") << "b";
    std::ofstream(dir + "/c.png") << "c";
    auto index = [&](const std::string& name) {
        SHFILEINFOW info{};
        const CString path(tv::windows_path(dir + "/" + name).c_str());
        return SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX) ? info.iIcon : -1;
    };
    // Extensions are matched without regard to case.
    EXPECT_EQ(index("a.txt"), index("b.TXT")) << "one icon per kind";
    EXPECT_NE(index("a.txt"), index("c.png"));
    // "." is the temporary folder itself.
    EXPECT_NE(index("."), index("a.txt")) << "folders have their own";
    // A missing file makes SHGetFileInfoW return 0, which the lambda turns into -1.
    EXPECT_EQ(index("missing.txt"), -1);

    void* list = nullptr;
    ASSERT_EQ(SHGetImageList(SHIL_EXTRALARGE, IID_IImageList, &list), S_OK);
    auto* images = static_cast<IImageList*>(list);
    HICON icon = nullptr;
    ASSERT_EQ(images->GetIcon(index("a.txt"), ILD_TRANSPARENT, &icon), S_OK);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    // The extra-large list holds 48-pixel icons.
    EXPECT_EQ(bm.bmWidth, 48);
    // GetIconInfo makes both bitmaps, and the caller deletes them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // An index past the list is refused with E_INVALIDARG.
    EXPECT_EQ(images->GetIcon(9999, 0, &icon), E_INVALIDARG);
    images->Release();
    fs::remove_all(dir);
}

} // namespace
