// The content folder: files under package/ and api/, and the app list of the
// catalogue page (api/web/apps.tsv).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tv::catalogue {

// A file below `root` for a request path, or nullopt when the path leaves the
// root (".." segments, symbolic links out of it) or names nothing. A folder
// gives its index.html.
std::optional<std::filesystem::path> resolve_file(const std::filesystem::path& root,
                                                  const std::string& request_path);

std::string content_type_for(const std::filesystem::path& file);

struct CatalogueApp {
    unsigned long id = 0;
    unsigned long class_id = 0;
    std::string dir;   // package folder below /uploads/
    std::string title; // UTF-8
    std::string description;
    std::string icon; // path below api/web/, may be empty
};

// Lines "id<TAB>class<TAB>dir<TAB>title<TAB>description<TAB>icon"; blank lines
// and lines starting with "#" are skipped, malformed lines too.
std::vector<CatalogueApp> read_app_list(const std::filesystem::path& file);

// Percent-encodes every byte outside the unreserved set of a URL path segment.
std::string encode_path_segment(const std::string& text);
std::string html_escape(const std::string& text);

} // namespace tv::catalogue
