#include "temporary_files.h"

#include <atomic>
#include <chrono>
#include <random>
#include <string>

namespace mavelo::platform {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Taken when the program loads. File systems stamp times from a coarser clock, so a file
// this run writes at once may seem a little older than this: the margin keeps such a file
// safe, and leaves those of the last instants of a previous run for the next start.
// NOLINTNEXTLINE(cert-err58-cpp): reading a clock does not throw
const fs::file_time_type kProcessStart = fs::file_time_type::clock::now() - 2s;

constexpr std::size_t kNumberLength = 8;

template <class Char>
bool is_hex(Char c) {
  return (c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f'));
}

}  // namespace

fs::path temporary_sibling(const fs::path& target) {
  // Random start: two processes writing in the same folder do not walk the same names.
  static std::atomic<std::uint64_t> counter{std::random_device{}()};
  const std::uint64_t n = counter.fetch_add(1);
  std::string number;
  for (std::size_t digit = kNumberLength; digit-- > 0;) {
    number += "0123456789abcdef"[(n >> (4 * digit)) & 0xFU];
  }
  // Path operations only: the name may hold any character, which no narrow string can
  // carry on every platform.
  fs::path name(".");
  name += target.filename();
  name += "." + number + ".tmp";
  return target.parent_path() / name;
}

bool is_temporary_name(const fs::path& file_name) {
  // The native text (wide on Windows): the pattern is ASCII, the name around it anything.
  const auto& name = file_name.native();
  using Char = fs::path::value_type;
  constexpr std::size_t kSuffixLength = 4;  // ".tmp"
  if (name.size() < 2 + kSuffixLength || name.front() != Char('.')) return false;
  const std::size_t stem_end = name.size() - kSuffixLength;
  if (name[stem_end] != Char('.') || name[stem_end + 1] != Char('t') ||
      name[stem_end + 2] != Char('m') || name[stem_end + 3] != Char('p')) {
    return false;
  }
  std::size_t digits = 0;
  std::size_t i = stem_end;
  while (i > 0 && is_hex(name[i - 1])) {
    --i;
    ++digits;
  }
  // Eight digits after a dot, and a name between the leading dot and that one.
  return digits == kNumberLength && i >= 3 && name[i - 1] == Char('.');
}

void remove_stale_temporaries(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || !is_temporary_name(entry.path().filename())) continue;
    const auto written = entry.last_write_time(entry_ec);
    if (entry_ec || written >= kProcessStart) continue;
    fs::remove(entry.path(), entry_ec);
  }
}

}  // namespace mavelo::platform
