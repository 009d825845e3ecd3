/*
 * Turns a finished command into the page's answer: JSON text on success, repaired failure text
 * otherwise.
 */
#include "page_reply.h"

#include "json_text.h"
#include "utf8_text.h"

namespace mavelo {

PageReply page_reply(const CommandResult& result) {
  if (result.ok) return PageReply{true, json_text(result.value)};
  return PageReply{false, to_valid_utf8(result.error)};
}

}  // namespace mavelo
