/*
 * Builds the HTML pages the server returns. Every page starts from head, which adds the escaped
 * title and one shared stylesheet. Text taken from the app list or from a request is passed
 * through html_escape before it enters the markup. Catalogue links also encode each path segment.
 */
#include "pages.h"

namespace tv::catalogue {
namespace {

// A single stylesheet is inlined in every page, so no page needs a further request to be styled.
const char* const kStyle = R"(<style>
*{box-sizing:border-box}
body{margin:0;font-family:"WenQuanYi Micro Hei","Noto Sans CJK SC","DejaVu Sans",sans-serif;
background:#f3f5f8;color:#223}
header{background:linear-gradient(90deg,#2f7de1,#40a9ff);color:#fff;padding:18px 28px}
header h1{margin:0;font-size:22px;font-weight:600}
header p{margin:4px 0 0;opacity:.85;font-size:13px}
main{padding:22px 28px}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(240px,1fr));gap:16px}
a.app{display:flex;gap:14px;align-items:center;background:#fff;border-radius:10px;padding:14px;
text-decoration:none;color:inherit;box-shadow:0 1px 3px rgba(0,0,0,.08);transition:transform .12s,box-shadow .12s}
a.app:hover{transform:translateY(-2px);box-shadow:0 6px 16px rgba(0,0,0,.12)}
a.app img{width:48px;height:48px;flex:none}
a.app b{display:block;font-size:15px;margin-bottom:4px}
a.app span{font-size:12px;color:#667}
table{border-collapse:collapse;background:#fff;border-radius:8px;overflow:hidden}
td,th{padding:8px 14px;border-bottom:1px solid #e6e9ef;text-align:left;font-size:13px}
code{background:#eef1f6;padding:2px 6px;border-radius:4px;word-break:break-all}
header code{background:rgba(0,0,0,.22);color:#fff}
</style>)";

// The title is escaped, so callers may pass query-derived text. The caller still closes body and
// html.
std::string head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
           html_escape(title) + "</title>" + kStyle + "</head><body>\n";
}

} // namespace

std::string catalogue_page(const std::vector<CatalogueApp>& apps, const std::string& package_base) {
    std::string html = head("应用宝库");
    html += "<header><h1>应用宝库</h1><p>点击应用即可安装到“我的应用”</p></header>\n"
            "<main><div class=\"grid\">\n";
    for (const auto& app : apps) {
        const std::string href = package_base + "/apps/" + std::to_string(app.id) + "/" +
                                 std::to_string(app.class_id) + "/" + encode_path_segment(app.dir) +
                                 "/" + encode_path_segment(app.title);
        html += "<a class=\"app\" target=\"_blank\" data-appid=\"" + std::to_string(app.id) +
                "\" href=\"" + html_escape(href) + "\">";
        // Apps without an icon get no img element. An icon is fetched relative to /web/ on the
        // server that returned the page.
        if (!app.icon.empty()) {
            html += "<img alt=\"\" src=\"/web/" + html_escape(app.icon) + "\">";
        }
        html += "<div><b>" + html_escape(app.title) + "</b><span>" + html_escape(app.description) +
                "</span></div></a>\n";
    }
    html += "</div></main></body></html>\n";
    return html;
}

std::string query_page(const std::string& title, const std::string& raw_query,
                       const std::vector<std::pair<std::string, std::string>>& params) {
    std::string html = head(title);
    // The raw query is shown undecoded in the header. The table below lists the decoded pairs in
    // their given order.
    html += "<header><h1>" + html_escape(title) + "</h1><p>收到的查询：<code>" +
            html_escape(raw_query) +
            "</code></p></header>\n<main><table>\n"
            "<tr><th>名称</th><th>值</th></tr>\n";
    for (const auto& [key, value] : params) {
        // Each value cell gets the id "q-" plus its escaped key, so a value can be found by its
        // key. Repeated keys produce repeated rows and ids.
        html += "<tr><td><code>" + html_escape(key) + "</code></td><td id=\"q-" + html_escape(key) +
                "\">" + html_escape(value) + "</td></tr>\n";
    }
    html += "</table></main></body></html>\n";
    return html;
}

std::string home_page() {
    return head("Tarnvale") +
           "<header><h1>Tarnvale</h1><p>在线使用视频、新闻、游戏、工具等应用</p></header>\n"
           "<main><p>在线应用、客户端应用、移动应用。</p></main></body></html>\n";
}

// The requested path is echoed into the page, escaped.
std::string app_link_page(const std::string& path) {
    return head("Tarnvale") + "<main><p>请在 Tarnvale 客户端中打开此应用：<code>" +
           html_escape(path) + "</code></p></main></body></html>\n";
}

} // namespace tv::catalogue
