// What this 7za does with archive entries whose paths leave the target
// folder. The client unpacks downloaded packages with it, so these cases pin
// down what it can rely on: 7za itself keeps such entries inside the target.
#include "seven_zip.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using tv::testing::TempFolder;

// A ustar archive built entry by entry. 7za picks the format by content, so
// a tar named .bin is unpacked like any package.
class Tar {
public:
    void file(const std::string& name, const std::string& data) { entry(name, '0', "", data); }
    void symlink(const std::string& name, const std::string& target) {
        entry(name, '2', target, "");
    }
    void save(const fs::path& path) const {
        std::string bytes = data_ + std::string(1024, '\0');
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

private:
    void entry(const std::string& name, char type, const std::string& link,
               const std::string& data) {
        char h[512] = {};
        std::snprintf(h, 100, "%s", name.c_str());
        std::snprintf(h + 100, 8, "%07o", 0644);
        std::snprintf(h + 108, 8, "%07o", 0);
        std::snprintf(h + 116, 8, "%07o", 0);
        std::snprintf(h + 124, 12, "%011o", static_cast<unsigned>(data.size()));
        std::snprintf(h + 136, 12, "%011o", 0);
        h[156] = type;
        std::snprintf(h + 157, 100, "%s", link.c_str());
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) {
            sum += c;
        }
        std::snprintf(h + 148, 8, "%06o", sum);
        data_.append(h, 512);
        data_ += data;
        data_.append((512 - data.size() % 512) % 512, '\0');
    }
    std::string data_;
};

// Every file below `root` that is not below `inside`.
std::vector<fs::path> files_outside(const fs::path& root, const fs::path& inside) {
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path() == inside) {
            it.disable_recursion_pending();
        } else if (!it->is_directory() && it->path().extension() != ".bin") {
            out.push_back(it->path());
        }
    }
    return out;
}

TEST(SevenZipPaths, EntriesLeavingTheTargetLandInsideIt) {
    TempFolder root;
    const fs::path target = root.path() / "Favorites" / "12";
    const std::string abs = (root.path() / "abs.txt").string();
    struct Case {
        std::string entry;
        fs::path lands_at; // relative to the target
        const char* why;
    } cases[] = {
        {"../rel.txt", "rel.txt", "a leading .. is dropped"},
        {"a/../../mid.txt", "a/mid.txt", "inner .. components are dropped, not resolved"},
        {abs, fs::path(abs.substr(1)), "an absolute path is taken relative to the target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Tar tar;
        tar.file(c.entry, "x");
        tar.save(root.path() / "p.bin");
        EXPECT_EQ(tv::testing::unpack(root.path() / "p.bin", target), 0)
            << "7za reports no error for it";
        EXPECT_TRUE(fs::exists(target / c.lands_at)) << (target / c.lands_at);
        EXPECT_EQ(files_outside(root.path(), target), std::vector<fs::path>{});
    }
}

TEST(SevenZipPaths, LinksCannotCarryEntriesOutOfTheTarget) {
    TempFolder root;
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside);
    const fs::path target = root.path() / "Favorites" / "12";
    Tar tar;
    tar.symlink("abs", outside.string());
    tar.file("abs/through_abs.txt", "x");
    tar.symlink("up", "../../outside");
    tar.file("up/through_up.txt", "x");
    tar.save(root.path() / "p.bin");

    EXPECT_NE(tv::testing::unpack(root.path() / "p.bin", target), 0) << "7za reports the refusals";
    EXPECT_TRUE(fs::is_empty(outside));
    // An absolute link target is rebased below the target folder.
    ASSERT_TRUE(fs::is_symlink(target / "abs"));
    const fs::path rebased = fs::read_symlink(target / "abs");
    EXPECT_EQ(rebased.string().rfind(target.string() + "/", 0), 0u) << rebased;
    // A relative link that climbs out is not created.
    EXPECT_FALSE(fs::is_symlink(target / "up"));
}

TEST(SevenZipPaths, AnExistingLinkInTheTargetIsFollowed) {
    // 7za never makes such a link itself, but a folder that already holds one
    // (an update unpacks over the existing app folder) is written through.
    TempFolder root;
    const fs::path outside = root.path() / "outside";
    const fs::path target = root.path() / "Favorites" / "12";
    fs::create_directories(outside);
    fs::create_directories(target);
    fs::create_directory_symlink(outside, target / "data");
    Tar tar;
    tar.file("data/pwned.txt", "x");
    tar.save(root.path() / "p.bin");
    tv::testing::unpack(root.path() / "p.bin", target);
    EXPECT_TRUE(fs::exists(outside / "pwned.txt"));
}

} // namespace
