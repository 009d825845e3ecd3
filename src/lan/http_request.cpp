/*
 * Parses the header block of one HTTP/1.x request into an HttpRequest and decodes the parts the
 * server reads: the path, query parameters, Content-Length, Accept-Encoding, Connection and a
 * bearer token. Callers find the end of the block with header_block_end, pass the bytes before it
 * to parse_head, and later use query_parameter on the raw query text. Headers the server does not
 * use are skipped, and a line without a colon is ignored rather than rejected.
 */
#include "http_request.h"

#include <algorithm>
#include <cctype>

namespace mavelo::lan {

namespace {

constexpr std::string_view kWhitespace = " \t\r\n\f\v";

// A text made only of whitespace gives an empty view, since there is no first non-whitespace
// character.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kWhitespace);
  return s.substr(first, last - first + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Gives -1 for anything that is not a hex digit, so callers can test both digits of an escape
// before decoding either.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The offset counts the four terminator bytes: for "GET / HTTP/1.1\r\n\r\n" the match is at 14, so
// 18 is returned.
std::optional<std::size_t> header_block_end(std::string_view buffer) {
  const auto pos = buffer.find("\r\n\r\n");
  if (pos == std::string_view::npos) return std::nullopt;
  return pos + 4;
}

std::string decode_component(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      raw.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      raw.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      raw.push_back(c);
    }
  }
  return to_valid_utf8(raw);
}

std::size_t parse_content_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return 0;
  std::size_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::size_t>(c - '0');
    // Tests before multiplying, so n * 10 + digit can never wrap past SIZE_MAX.
    if (n > (SIZE_MAX - digit) / 10) return 0;  // overflow
    n = n * 10 + digit;
  }
  return std::min(n, kMaxBody);
}

std::string query_parameter(std::string_view query, std::string_view name) {
  while (true) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    const auto eq = part.find('=');
    const std::string_view key = part.substr(0, eq);
    // Keys are compared raw, without decoding, and the first match wins when a name appears twice;
    // "a&b=1" asked for "a" gives an empty string.
    if (key == name) {
      return eq == std::string_view::npos ? std::string() : decode_component(part.substr(eq + 1));
    }
    if (amp == std::string_view::npos) return {};
    query.remove_prefix(amp + 1);
  }
}

bool accepts_gzip(std::string_view accept_encoding) {
  bool gzip = false;
  bool star = false;
  bool gzip_named = false;
  while (!accept_encoding.empty()) {
    const auto comma = accept_encoding.find(',');
    const std::string_view item = accept_encoding.substr(0, comma);
    accept_encoding =
        comma == std::string_view::npos ? std::string_view{} : accept_encoding.substr(comma + 1);
    const auto semi = item.find(';');
    const std::string coding = lower(trim(item.substr(0, semi)));
    bool weighted_zero = false;
    if (semi != std::string_view::npos) {
      std::string weight = lower(trim(item.substr(semi + 1)));
      std::erase(weight, ' ');
      // Any weight made only of zeros and dots is zero: "q=0" and "q=0.000" refuse, while "q=0.5"
      // accepts because '5' is found after the prefix.
      weighted_zero =
          weight.starts_with("q=0") && weight.find_first_not_of("0.", 3) == std::string::npos;
    }
    if (coding == "gzip" || coding == "x-gzip") {
      gzip_named = true;
      // When gzip is listed several times, the last listing decides.
      gzip = !weighted_zero;
    } else if (coding == "*") {
      star = !weighted_zero;
    }
  }
  // An explicit gzip entry overrides "*", so "gzip;q=0, *" refuses gzip.
  return gzip_named ? gzip : star;
}

std::optional<HttpRequest> parse_head(std::string_view head) {
  HttpRequest request;
  auto next_line = [&head]() {
    const auto nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    head = nl == std::string_view::npos ? std::string_view{} : head.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };

  const std::string_view request_line = next_line();
  const auto m_begin = request_line.find_first_not_of(kWhitespace);
  if (m_begin == std::string_view::npos) return std::nullopt;
  const auto m_end = request_line.find_first_of(kWhitespace, m_begin);
  if (m_end == std::string_view::npos) return std::nullopt;
  const auto t_begin = request_line.find_first_not_of(kWhitespace, m_end);
  if (t_begin == std::string_view::npos) return std::nullopt;
  const auto t_end = request_line.find_first_of(kWhitespace, t_begin);
  // A request line with no third field still parses: t_end is npos, the target runs to the end,
  // the version is empty and keep_alive stays true.
  request.method = upper(request_line.substr(m_begin, m_end - m_begin));
  const std::string_view target = request_line.substr(t_begin, t_end - t_begin);

  // The split uses the raw '?', so an encoded "%3F" stays inside the decoded path instead of
  // starting the query.
  const auto q = target.find('?');
  request.path = decode_component(target.substr(0, q));
  if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));
  const std::string_view version =
      t_end == std::string_view::npos ? std::string_view{} : trim(request_line.substr(t_end));
  const bool http10 = version == "HTTP/1.0";
  request.keep_alive = !http10;

  // Header parsing stops at the first empty line; any bytes after it are left to the caller.
  while (!head.empty()) {
    const std::string_view line = next_line();
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "authorization") {
      if (value.size() > 6 && (value.starts_with("Bearer ") || value.starts_with("bearer "))) {
        request.bearer = std::string(trim(value.substr(7)));
      }
    } else if (name == "if-none-match") {
      request.if_none_match = std::string(value.substr(0, kMaxEntityTag));
    } else if (name == "content-length") {
      request.content_length = parse_content_length(value);
    } else if (name == "accept-encoding") {
      request.accepts_gzip = accepts_gzip(value);
    } else if (name == "connection") {
      const std::string tokens = lower(value);
      // A "close" token anywhere in the value turns keep-alive off; "keep-alive" is only checked
      // for HTTP/1.0, where it is off by default.
      if (tokens.find("close") != std::string::npos) {
        request.keep_alive = false;
      } else if (http10 && tokens.find("keep-alive") != std::string::npos) {
        request.keep_alive = true;
      }
    }
  }
  return request;
}

}  // namespace mavelo::lan
