// Which links the host agrees to hand to the user's default program.
#pragma once

#include <string_view>

namespace mavelo::bridge {

// The refusal given for any link outside the allowed set.
inline constexpr std::string_view kExternalLinkRefused =
    "Lien refusé : seuls les liens WhatsApp et le site de l'éditeur peuvent être ouverts.";

// Allowed: the messaging service's click-to-chat links, and pages of the publisher's
// web site over https in its "www" form. A link holding a space or a control character
// is refused whatever it starts with.
[[nodiscard]] bool is_allowed_external_link(std::string_view url);

}  // namespace mavelo::bridge
