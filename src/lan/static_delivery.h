// The UI served to collaborators' browsers: the page (with its marker tag) and the
// UI's files, both from the asset table the host embeds.
#pragma once

#include <string_view>

#include "asset_table.h"
#include "http_response.h"

namespace mavelo::lan {

inline constexpr std::string_view kMarkerTag = R"(<meta name="mavelo-wifi-host" content="1" />)";

// Files under this folder carry their content's hash in their name (the UI build names
// them so): they are served as immutable.
inline constexpr std::string_view kHashedAssetsFolder = "/assets/";

// GET/HEAD of any path that is not an API route.
[[nodiscard]] HttpResponse deliver_static(const AssetTable& assets, std::string_view path,
                                          bool accepts_gzip = false);

// The page with the marker tag inserted before every "</head>" (or appended).
[[nodiscard]] HttpResponse deliver_page(const AssetTable& assets);

// A UI file; ".." anywhere in the path gives 404. The gzip copy is sent as it is when the
// client accepts gzip and the table holds one.
[[nodiscard]] HttpResponse deliver_asset(const AssetTable& assets, std::string_view path,
                                         bool accepts_gzip = false);

}  // namespace mavelo::lan
