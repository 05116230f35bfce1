// Path handling and page building of the catalogue server, without sockets.
#include "content.h"
#include "pages.h"
#include "request_log.h"
#include "server.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace tv::catalogue {
namespace {

// Base is root/content, and secret.txt sits one level above it, so each dot-dot case would hit a
// real file if resolve_file let it out.
TEST(ResolveFile, StaysInsideTheRoot) {
    tv::testing::TempFolder root;
    tv::testing::TempFolder outside;
    root.write("content/uploads/games/12.bin", "x");
    root.write("content/webapps/clock/index.html", "<p>");
    root.write("secret.txt", "s");
    // The link leads to a second temp folder that really holds leak.txt, so /link/leak.txt can
    // only fail because its target lies outside the root, not because it is missing.
    std::filesystem::create_directory_symlink(outside.path(), root.path() / "content" / "link");
    outside.write("leak.txt", "l");
    const auto base = root.path() / "content";

    struct Case {
        const char* path;
        bool found;
        const char* why;
    } cases[] = {
        {"/uploads/games/12.bin", true, "a plain file"},
        {"//uploads//games/./12.bin", true, "empty and dot segments fold"},
        {"/webapps/clock/", true, "a folder serves its index.html"},
        {"/uploads/../../secret.txt", false, "dot-dot leaves the root"},
        {"/../secret.txt", false, "dot-dot at the start"},
        {"/uploads\\..\\..\\secret.txt", false, "backslashes are refused"},
        {"/link/leak.txt", false, "a link out of the root"},
        {"/uploads/games/13.bin", false, "missing file"},
        {"/uploads", false, "folder without index.html"},
        {"uploads/games/12.bin", false, "not absolute"},
    };
    for (const auto& c : cases) {
        // The path and the reason are streamed into the message, so a failing case names itself.
        EXPECT_EQ(resolve_file(base, c.path).has_value(), c.found) << c.path << ": " << c.why;
    }
}

// Of the six lines, only 101 and 103 count: the comment, the empty line, the non-numeric id and
// the three-field line are dropped. The trailing \r of the CRLF line must not end up in the icon,
// and a four-field line gives an empty description.
TEST(AppList, SkipsCommentsAndMalformedLines) {
    tv::testing::TempFolder dir;
    const auto file = dir.write("apps.tsv", "# id\tclass\n"
                                            "101\t1\tgames\t2048\tSlide tiles\ticons/101.png\r\n"
                                            "\n"
                                            "abc\t1\tgames\tBad id\n"
                                            "102\t3\ttools\n"
                                            "103\t3\ttools\t便签\n");
    const auto apps = read_app_list(file);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].id, 101u);
    EXPECT_EQ(apps[0].icon, "icons/101.png");
    EXPECT_EQ(apps[1].title, "便签");
    EXPECT_EQ(apps[1].description, "");
}

TEST(CataloguePage, LinksOpenANewWindowAtTheStorePath) {
    // The link is the base plus /apps/id/class/category/ and the title encoded as UTF-8 percent
    // escapes, with the space as %20 and & as %26.
    const std::string html =
        catalogue_page({{12, 3, "games", "时钟 & co", "<i>x</i>", ""}}, "http://127.0.0.1:9");
    EXPECT_NE(html.find("target=\"_blank\""), std::string::npos);
    EXPECT_NE(html.find("href=\"http://127.0.0.1:9/apps/12/3/games/"
                        "%E6%97%B6%E9%92%9F%20%26%20co\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("&lt;i&gt;x&lt;/i&gt;"), std::string::npos) << "descriptions are escaped";
}

TEST(SplitQuery, KeepsOrderAndDecodes) {
    // Five segments arrive, and the empty one between && is dropped, leaving four in order; +
    // becomes a space, %26 becomes &, and a key without = gets an empty value.
    const auto q = split_query("m=a%26b&os=Debian+12&&flag&time=5");
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], (std::pair<std::string, std::string>{"m", "a&b"}));
    EXPECT_EQ(q[1].second, "Debian 12");
    EXPECT_EQ(q[2], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(q[3].first, "time");
}

TEST(RequestLogJson, EscapesControlsAndKeepsBytesInHex) {
    // 0xff is not valid UTF-8, so the body field carries U+FFFD (bytes ef bf bd) in its place,
    // while body_hex keeps the exact bytes 41 0a ff.
    LoggedRequest r{"api", "POST", "/web/baoku.php", "a=1", {{"X", "\"q\""}}, "A\n\xff"};
    EXPECT_EQ(to_json(r), "{\"server\":\"api\",\"method\":\"POST\",\"path\":\"/web/baoku.php\","
                          "\"query\":\"a=1\",\"headers\":[[\"X\",\"\\\"q\\\"\"]],"
                          "\"body\":\"A\\n\xef\xbf\xbd\",\"body_hex\":\"410aff\"}");
}

} // namespace
} // namespace tv::catalogue
