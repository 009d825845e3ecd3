// Which addresses the update commands accept: the publisher's web site over HTTPS only.
#pragma once

#include <string_view>

namespace mavelo::updates {

// One of the two manifest endpoints on either host form of the publisher's site; a
// query may follow.
[[nodiscard]] bool is_manifest_address(std::string_view url);

// Any path on either host form of the publisher's site.
[[nodiscard]] bool is_download_address(std::string_view url);

}  // namespace mavelo::updates
