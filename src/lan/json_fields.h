// Defensive reads of JSON fields: a field that is absent or of another type reads
// as its empty value, never as an error.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace mavelo::lan {

using Json = nlohmann::json;

// The field as text; empty when absent or not a JSON string.
[[nodiscard]] inline std::string text_field(const Json& object, std::string_view key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// True only for the JSON value true.
[[nodiscard]] inline bool true_field(const Json& object, std::string_view key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A whole number of at least 0 (1.0 counts, 1.5 and -1 do not).
[[nodiscard]] inline std::optional<std::uint64_t> whole_field(const Json& object,
                                                              std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
    return std::nullopt;
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (d >= 0 && d < 1.8e19 && static_cast<double>(static_cast<std::uint64_t>(d)) == d) {
      return static_cast<std::uint64_t>(d);
    }
  }
  return std::nullopt;
}

// A number of milliseconds (integer or float); nullopt when absent or not numeric.
[[nodiscard]] inline std::optional<std::int64_t> millis_field(const Json& object,
                                                              std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  const double d = it->get<double>();
  if (!(d == d)) return std::nullopt;  // NaN
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(d);
}

}  // namespace mavelo::lan
