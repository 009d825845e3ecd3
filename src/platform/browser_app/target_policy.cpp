#include "target_policy.h"

namespace mavelo::platform::browser_app {

TargetFate target_fate(const TargetFacts& target, std::string_view own_page,
                       std::string_view start_url) {
  if (target.id.empty() || target.id == own_page) return TargetFate::Keep;
  // Developer tools are reported first as "other", then as a "page", docked or not.
  if (target.url.starts_with("devtools:")) return TargetFate::Close;
  if (target.type != "page") return TargetFate::Keep;
  if (own_page.empty() && target.url == start_url) return TargetFate::Adopt;
  return TargetFate::Close;
}

}  // namespace mavelo::platform::browser_app
