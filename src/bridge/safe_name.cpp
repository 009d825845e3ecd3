#include "safe_name.h"

namespace mavelo::bridge {

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

bool is_blank(char c) {
  return c == ' ';
}
bool is_dot(char c) {
  return c == '.';
}

template <typename Pred>
std::string_view trim(std::string_view text, Pred pred) {
  while (!text.empty() && pred(text.front())) text.remove_prefix(1);
  while (!text.empty() && pred(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string safe_name(std::string_view proposed, std::string_view fallback) {
  std::string replaced;
  replaced.reserve(proposed.size());
  for (const char c : proposed) {
    // A UTF-8 continuation byte belongs to the character already replaced: one "_" per
    // character, so "é" gives a single "_".
    if ((static_cast<unsigned char>(c) & 0xC0U) == 0x80U) continue;
    replaced.push_back(is_kept(c) ? c : '_');
  }
  // Only spaces can remain as white space: tabs and line breaks were replaced above.
  const std::string_view trimmed = trim(trim(replaced, is_blank), is_dot);
  if (trimmed.empty() || trimmed.find("..") != std::string_view::npos) {
    return std::string(fallback);
  }
  return std::string(trimmed);
}

}  // namespace mavelo::bridge
