// The seal that lets a state file tell whether it reads back exactly as it was written:
// the digest of the object's text, added as its last member `empreinte`. A file cut
// short, emptied or with one byte changed no longer matches its seal.
#pragma once

#include <string>
#include <string_view>

namespace mavelo::lan {

// `object_text` is the compact text of a JSON object; the same object with its seal.
[[nodiscard]] std::string sealed(std::string_view object_text);

enum class SealCheck {
  intact,    // sealed, and the seal matches: `text` is now the object without it
  unsealed,  // no seal at all (written before seals existed): the text is left as it is
  broken,    // a seal that does not match, or one where none can be read
};

// Checks the seal of a file's text and removes it when it matches.
[[nodiscard]] SealCheck check_seal(std::string& text);

}  // namespace mavelo::lan
