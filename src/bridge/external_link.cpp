/*
 * Accepts a URL only when it holds no byte at or below space and no DEL, and it starts with the
 * WhatsApp prefix or with the publisher's https "www" address followed by a slash.
 */
#include "external_link.h"

#include <algorithm>
#include <string>

#include "identity.h"

namespace mavelo::bridge {

namespace {

bool has_forbidden_character(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

}  // namespace

bool is_allowed_external_link(std::string_view url) {
  if (has_forbidden_character(url)) return false;
  const std::string publisher_site = std::string("https://www.") + identity::kPublisherHost + "/";
  return url.starts_with(identity::kWhatsappPrefix) || url.starts_with(publisher_site);
}

}  // namespace mavelo::bridge
