// The server's generated pages.
#pragma once

#include "content.h"

#include <string>
#include <utility>
#include <vector>

namespace tv::catalogue {

// The store catalogue: one card per app, each a link that opens a new window
// at "<package_base>/apps/<id>/<class>/<dir>/<title>".
std::string catalogue_page(const std::vector<CatalogueApp>& apps, const std::string& package_base);

// A page that shows the query it was asked with (feedback and rating pages).
std::string query_page(const std::string& title, const std::string& raw_query,
                       const std::vector<std::pair<std::string, std::string>>& params);

// The home site.
std::string home_page();

// What a plain browser sees at an app's store link.
std::string app_link_page(const std::string& path);

} // namespace tv::catalogue
