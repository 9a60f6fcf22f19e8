#pragma once
// Where two traces first part: the line number and both lines, or "" when they are the same. A
// run that must repeat byte for byte says at once where it went its own way.
#include <sstream>
#include <string>

namespace wr::test {

inline std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m;
  for (int n = 1;; ++n) {
    const bool more = static_cast<bool>(std::getline(x, l)), moreToo = static_cast<bool>(std::getline(y, m));
    if (!more && !moreToo) return "";
    if (l != m || more != moreToo) return "line " + std::to_string(n) + ":\n  " + l + "\n  " + m;
  }
}

}  // namespace wr::test
