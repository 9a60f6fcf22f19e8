#pragma once
// Numbers that a person typed: command-line options, settings in the environment, input scripts.
// The whole text must be the number, in plain decimal and finite. strtod and atoi would take
// "inf", "nan", " 5", "0x10" and "5abc" (up to the junk), and wrap or saturate what is too large,
// which turned typing mistakes into runs that never end or into other values than the ones typed.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace wr {

inline std::optional<double> parseDecimal(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Decimal digits with an optional leading '-'.
template <class Int> std::optional<Int> parseWhole(std::string_view text) {
  Int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

}  // namespace wr
