/*
 * Returns the standard library's own message for the error, whatever its category.
 */
#include "error_text.h"

namespace mavelo::platform {

std::string error_text(const std::error_code& error) {
  return error.message();
}

}  // namespace mavelo::platform
