/*
 * Builds the script the host injects into the page, reads the page's binding payloads as calls,
 * and writes the host's answers as reply expressions. The start script numbers each call and keeps
 * its promise until a reply expression calls the reply function with that number. It then parses a
 * non-empty reply text as JSON. parse_page_call reads the id, command and args that the script's
 * invoke sends.
 */
#include "page_script.h"

#include "bounded_json.h"
#include "json_text.h"
#include "page_host_script.h"

namespace mavelo::platform::browser_app {

namespace {

// Calls cross as JSON text through the binding; the host answers by calling the reply
// function with the call's number. Only the top frame gets the host object.
constexpr const char* kStartScript = R"JS(
(() => {
  if (window !== window.top || window.__MAVELO_HOST__) return;
  // The binding is looked up at each call: a new document may get it after this script.
  const send = (text) => window.__maveloHostCall(text);
  const waiting = new Map();
  let last = 0;
  const settle = (id, ok, text) => {
    const call = waiting.get(id);
    if (!call) return;
    waiting.delete(id);
    if (ok) call.resolve(text); else call.reject(text);
  };
  Object.defineProperty(window, '__MAVELO_HOST_REPLY__', {
    value: settle, enumerable: false, configurable: false, writable: false,
  });
  const invoke = (command, args) =>
    new Promise((resolve, reject) => {
      const id = ++last;
      waiting.set(id, { resolve, reject });
      try {
        send(JSON.stringify({ id, command: String(command), args: args === undefined ? {} : args }));
      } catch (error) {
        waiting.delete(id);
        reject(String(error && error.message !== undefined ? error.message : error));
      }
    }).then((text) => (text === undefined || text === null || text === '' ? null : JSON.parse(text)));
  /*HOST_OBJECT*/
  // The host closes developer tools and any other window the moment the browser opens
  // them; keeping the keys from the browser spares the flash of a window that shuts.
  window.addEventListener('keydown', (event) => {
    const key = String(event.key).toLowerCase();
    const ctrl = event.ctrlKey || event.metaKey;
    if (key === 'f12' || (ctrl && event.shiftKey && ['i', 'j', 'c', 'n'].includes(key)) ||
        (ctrl && ['n', 't', 'u'].includes(key))) {
      event.preventDefault();
    }
  }, true);
  /*PRINT*/
})();
)JS";

// Only the first occurrence is replaced, and the marker must be in the text: a npos position makes
// replace throw std::out_of_range.
void replace_marker(std::string& text, const std::string& marker, const std::string& with) {
  text.replace(text.find(marker), marker.size(), with);
}

}  // namespace

std::string start_script(const std::vector<std::string>& extra_update_keys, bool quiet_print) {
  std::string script = with_host_object(kStartScript, extra_update_keys);
  // The print dialog would hold the page's script until someone closes it.
  const std::string print =
      quiet_print ? "const quiet = (w) => { try { w.print = () => {}; } catch { /* closed */ } };"
                    " quiet(window);"
                    " new MutationObserver(() => document.querySelectorAll('iframe')"
                    ".forEach((f) => f.contentWindow && quiet(f.contentWindow)))"
                    ".observe(document, { childList: true, subtree: true });"
                  : "";
  // With quiet_print off, the marker is replaced by nothing and the page keeps its own print.
  replace_marker(script, "/*PRINT*/", print);
  return script;
}

std::optional<PageCall> parse_page_call(std::string_view payload) {
  Json call = parse_bounded(payload, kMaxBodyDepth);
  if (!call.is_object()) return std::nullopt;
  const auto id = call.find("id");
  const auto command = call.find("command");
  // Refused when the payload is not an object, the id is not an unsigned integer, or the command
  // is not a string. For example, an id of -1, 1.5 or "7" is refused.
  if (id == call.end() || !id->is_number_unsigned() || command == call.end() ||
      !command->is_string()) {
    return std::nullopt;
  }
  PageCall out;
  out.id = id->get<std::uint64_t>();
  out.command = command->get<std::string>();
  const auto args = call.find("args");
  // Missing args become an empty object, as invoke sends for undefined. Present args of any type
  // are passed on unchanged.
  out.args = args == call.end() ? Json::object() : std::move(*args);
  return out;
}

std::string reply_expression(std::uint64_t id, const PageReply& reply) {
  // The reply text crosses as a JSON string literal, so quotes or newlines in it cannot break the
  // expression; the page parses that text again as JSON.
  return "window.__MAVELO_HOST_REPLY__(" + std::to_string(id) + ", " +
         (reply.ok ? "true" : "false") + ", " + json_text(Json(reply.text)) + ")";
}

}  // namespace mavelo::platform::browser_app
