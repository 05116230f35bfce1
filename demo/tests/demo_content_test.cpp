// The demo content the build packs: every package and the catalogue unpack
// with the real 7za and the password, and the served pages point at packages
// that exist.
#include "catalogue_server_process.h"
#include "seven_zip.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using tv::testing::read_file;
using tv::testing::TempFolder;

// Every content path in these tests is resolved from this root. Only the last case goes through a
// running server; the others read the files directly.
const fs::path kContent = tv::testing::CatalogueServerProcess::demo_content();

// Collects every .bin file at any depth below package/uploads. Directory iteration order is
// unspecified, so no test depends on the order of the result.
std::vector<fs::path> packages() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kContent / "package" / "uploads")) {
        if (e.path().extension() == ".bin") {
            out.push_back(e.path());
        }
    }
    return out;
}

// The keys of the [Setting] section.
std::map<std::string, std::string> settings(const std::string& ini) {
    std::map<std::string, std::string> keys;
    std::regex line(R"(^(\w+)=(.*)$)");
    bool in_setting = false;
    std::istringstream in(ini);
    for (std::string l; std::getline(in, l);) {
        // Any section header resets the flag, so keys count only between an exact "[Setting]" line
        // and the next header.
        if (!l.empty() && l[0] == '[') {
            in_setting = l == "[Setting]";
        }
        std::smatch m;
        if (in_setting && std::regex_match(l, m, line)) {
            // A key repeated within the section keeps its last value.
            keys[m[1]] = m[2];
        }
    }
    return keys;
}

// The image sizes of an .ico file, from its directory.
std::set<int> icon_sizes(const std::string& ico) {
    std::set<int> sizes;
    // Reads a little-endian 16-bit field. The unsigned char casts stop bytes above 0x7F from
    // sign-extending into the result.
    auto u16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(ico[at]) |
                                static_cast<unsigned char>(ico[at + 1]) << 8);
    };
    // An ICO header is reserved 0, type 1, then the image count. Anything shorter or different
    // gives an empty set, which then fails the caller's comparison.
    if (ico.size() < 6 || u16(0) != 0 || u16(2) != 1) {
        return sizes;
    }
    // Directory entries are 16 bytes each after the 6-byte header, with width first. The loop
    // stops at the declared count or the last complete entry: for a 30-byte file claiming 3
    // images, only entry 0 is read (6+16=22 fits, 6+32=38 does not).
    for (int i = 0; i < u16(4) && 6u + 16u * (i + 1) <= ico.size(); ++i) {
        const int w = static_cast<unsigned char>(ico[6 + 16 * i]);
        // A stored width of 0 means 256 pixels, and duplicate widths collapse into one set member.
        sizes.insert(w == 0 ? 256 : w);
    }
    return sizes;
}

TEST(DemoContent, EveryPackageUnpacksToAnAppFolder) {
    const auto all = packages();
    // Exactly six packages are expected, the same count the catalogue and the served page must
    // list.
    ASSERT_EQ(all.size(), 6u);
    for (const auto& package : all) {
        SCOPED_TRACE(package.string());
        TempFolder target;
        // Each package gets a fresh folder, so files left by one package cannot satisfy the checks
        // for the next.
        ASSERT_EQ(tv::testing::unpack(package, target.path() / "Favorites" / "x"), 0);
        const auto folder = target.path() / "Favorites" / "x";
        const auto keys = settings(read_file(folder / "config.ini"));
        // Missing keys are reported one by one. The .at calls below then throw for a missing
        // width, height or url, which gtest records as a failure.
        for (const char* key : {"width", "height", "max", "vscroll", "title", "url"}) {
            EXPECT_TRUE(keys.count(key)) << key;
        }
        EXPECT_GT(std::stoi(keys.at("width")), 0);
        EXPECT_GT(std::stoi(keys.at("height")), 0);
        const std::string url = keys.at("url");
        const std::string prefix = std::string(TV_DEMO_PACKAGE_BASE) + "/webapps/";
        // rfind starting at position 0 acts as a prefix test: it returns 0 only when url begins
        // with the package base plus /webapps/.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        // Cuts the base and its following slash, so a url of B/webapps/clock/index.html is looked
        // for at package/webapps/clock/index.html.
        EXPECT_TRUE(fs::exists(kContent / "package" /
                               url.substr(std::string(TV_DEMO_PACKAGE_BASE).size() + 1)))
            << "the package server serves the app's page";
        // The icon must hold exactly the 16, 32 and 48 pixel images; any extra size fails the
        // equality.
        EXPECT_EQ(icon_sizes(read_file(folder / "logo.ico")), (std::set<int>{16, 32, 48}));
        // A wrong password must make 7za exit non-zero. It unpacks into its own folder, away from
        // the app folder checked above.
        EXPECT_NE(tv::testing::unpack(package, target.path() / "wrong", "not-the-password"), 0)
            << "the package is protected";
    }
}

TEST(DemoContent, CatalogueArchiveHoldsTheXmlAndItsIcons) {
    TempFolder target;
    ASSERT_EQ(tv::testing::unpack(kContent / "api" / "comments" / "Comments.bin", target.path()),
              0);
    const std::string xml = read_file(target.path() / "Comments.xml");
    const std::string version = read_file(kContent / "api" / "comments" / "CommentVersion.txt");
    // The version file's bytes are spliced into the attribute verbatim, so they must match
    // exactly, including any trailing line break.
    EXPECT_NE(xml.find("<Comments Version=\"" + version + "\">"), std::string::npos) << xml;
    // Captures id, icon, type, classname-e and display text in this fixed attribute order. An App
    // element written differently is not counted, and the final count of six then fails.
    std::regex app(
        R"re(<App id="(\d+)" icon="([^"]+)" type="(\d+)" classname-e="([^"]+)" classname="[^"]*">([^<]+)</App>)re");
    int count = 0;
    for (std::sregex_iterator it(xml.begin(), xml.end(), app), end; it != end; ++it, ++count) {
        const auto& m = *it;
        // Every listed icon must contain a 48-pixel image; other sizes may be present as well.
        EXPECT_EQ(icon_sizes(read_file(target.path() / m[2].str())).count(48), 1u) << m[2];
        // A package lives at uploads/<classname-e>/<id>.bin, the same layout the served links map
        // to in the last test.
        EXPECT_TRUE(
            fs::exists(kContent / "package" / "uploads" / m[4].str() / (m[1].str() + ".bin")))
            << "the recommended app " << m[5] << " has a package";
    }
    EXPECT_EQ(count, 6);
}

TEST(DemoContent, UpdateFilesHaveTheirFormats) {
    const std::string version = read_file(kContent / "api" / "update" / "version.txt");
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+(\.\d+){3}\|[^|\r\n]+\r?\n?)")))
        << version;
    EXPECT_FALSE(read_file(kContent / "api" / "update" / "readme.txt").empty());
    // The comment version file must be at most 260 bytes.
    EXPECT_LE(read_file(kContent / "api" / "comments" / "CommentVersion.txt").size(), 260u);
}

TEST(DemoContent, ServedCatalogueLinksEveryAppToItsPackage) {
    TempFolder log;
    // Starts the server with its log written under a temporary folder. A failed start stops the
    // test with the server's own error text.
    tv::testing::CatalogueServerProcess server({"", (log.path() / "log").string(), {}});
    ASSERT_TRUE(server.ok()) << server.error();
    httplib::Client api("127.0.0.1", server.api_port());
    httplib::Client package("127.0.0.1", server.package_port());
    const auto page = api.Get("/web/baoku.php?1765500000");
    // Fails here if the request never got a response, before its status is read.
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    // Captures base, two numeric segments, a folder and a last segment. Only the first number and
    // the folder build the package path, so B/apps/12/3/clock/x maps to /uploads/clock/12.bin.
    std::regex link_any(R"re(href="([^"]+)/apps/(\d+)/(\d+)/([^/"]+)/([^/"]*)")re");
    int count = 0;
    for (std::sregex_iterator it(page->body.begin(), page->body.end(), link_any), end; it != end;
         ++it, ++count) {
        const auto& m = *it;
        // Every link must use the exact base the running server reports.
        EXPECT_EQ(m[1].str(), server.package_base());
        const auto res =
            package.Get(("/uploads/" + m[4].str() + "/" + m[2].str() + ".bin").c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << m[0];
    }
    // Six links in total, matching the six packages and the six catalogue apps.
    EXPECT_EQ(count, 6);
    // The update, catalogue and web app files must also be reachable on their ports.
    EXPECT_EQ(api.Get("/update/version.txt")->status, 200);
    EXPECT_EQ(api.Get("/comments/Comments.bin")->status, 200);
    EXPECT_EQ(package.Get("/webapps/clock/index.html")->status, 200);
}

} // namespace
