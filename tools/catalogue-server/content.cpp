/*
 * Maps request paths to files inside a content root and serves them by extension, parses the
 * catalogue's tab-separated app list, and escapes text for URL path segments and HTML.
 * resolve_file is the gate: it rejects backslashes, NULs and ".." segments, then resolves symbolic
 * links under a canonical root and keeps only results still below that root. A folder is served
 * through its index.html. content_type_for labels the returned file from its extension alone.
 * read_app_list skips unusable lines rather than failing. encode_path_segment and html_escape fit
 * list fields into links and markup.
 */
#include "content.h"

#include <fstream>
#include <sstream>

namespace tv::catalogue {

namespace fs = std::filesystem;

std::optional<fs::path> resolve_file(const fs::path& root, const std::string& request_path) {
    // Only paths of the form "/..." are taken; an embedded NUL or a backslash is refused instead
    // of being treated as a separator.
    if (request_path.empty() || request_path[0] != '/' ||
        request_path.find('\0') != std::string::npos ||
        request_path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    fs::path relative;
    // The leading "/" is dropped before splitting, and empty and "." segments are skipped, so
    // "/a//./b/" builds the relative path "a/b".
    std::stringstream segments(request_path.substr(1));
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        // ".." is refused outright rather than folded against an earlier segment, so "/a/../b" is
        // rejected even though it would stay inside the root.
        if (segment == "..") {
            return std::nullopt;
        }
        if (!segment.empty() && segment != ".") {
            relative /= segment;
        }
    }
    std::error_code ec;
    // The root is canonicalised so the prefix check below compares resolved forms; a root that
    // does not exist makes every request fail.
    const fs::path base = fs::canonical(root, ec);
    if (ec) {
        return std::nullopt;
    }
    // weakly_canonical follows links in the part that exists and allows a missing tail; a missing
    // file is caught by is_regular_file below.
    fs::path file = fs::weakly_canonical(base / relative, ec);
    if (ec) {
        return std::nullopt;
    }
    // A link inside the content must not lead out of it.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (b != base.end()) {
        return std::nullopt;
    }
    // A folder is only usable if it holds index.html; otherwise is_regular_file fails and the
    // result is nullopt.
    if (fs::is_directory(file, ec)) {
        file /= "index.html";
    }
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

// Matching is case-sensitive on the extension with its dot, so "page.HTML" falls through to
// application/octet-stream.
std::string content_type_for(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html" || ext == ".htm" || ext == ".php") {
        return "text/html; charset=utf-8";
    }
    if (ext == ".css") {
        return "text/css; charset=utf-8";
    }
    if (ext == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (ext == ".txt" || ext == ".ini" || ext == ".tsv") {
        return "text/plain; charset=utf-8";
    }
    if (ext == ".xml") {
        return "application/xml";
    }
    if (ext == ".ico") {
        return "image/x-icon";
    }
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".svg") {
        return "image/svg+xml";
    }
    return "application/octet-stream";
}

// A file that cannot be opened fails the first getline and yields an empty list.
std::vector<CatalogueApp> read_app_list(const fs::path& file) {
    std::vector<CatalogueApp> apps;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of CRLF line endings so the last field carries no stray "\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        // getline does not yield a final empty field, so "1\t2\tdir\ttitle\t" gives four fields.
        while (std::getline(ss, field, '\t')) {
            fields.push_back(field);
        }
        if (fields.size() < 4) {
            continue;
        }
        CatalogueApp app;
        try {
            // stoul skips leading whitespace and stops at the first non-digit ("12x" gives 12); it
            // throws on text with no leading digits or on overflow, and that line is skipped.
            app.id = std::stoul(fields[0]);
            app.class_id = std::stoul(fields[1]);
        } catch (const std::exception&) {
            continue;
        }
        app.dir = fields[2];
        app.title = fields[3];
        app.description = fields.size() > 4 ? fields[4] : "";
        app.icon = fields.size() > 5 ? fields[5] : "";
        apps.push_back(std::move(app));
    }
    return apps;
}

// Keeps letters, digits and "-_.~"; every other byte becomes "%" plus two uppercase hex digits,
// high nibble first, so a space (0x20) gives "%20" and each byte of a UTF-8 sequence is encoded
// separately.
std::string encode_path_segment(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Escapes both quote kinds as well as &, < and >, so the result can go in element text or in
// attributes quoted either way.
std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace tv::catalogue
