#include "level_tool/scene_writer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace wr::level {

namespace {

using Json = nlohmann::ordered_json;

void writeValue(std::ostringstream& out, const Json& j, int depth);

std::string number(const Json& j) {
  if (j.is_number_integer() || j.is_number_unsigned()) return j.dump();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", j.get<double>());
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void writeValue(std::ostringstream& out, const Json& j, int depth) {
  const std::string pad(depth + 1, ' '), close(depth, ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out << "{}";
      return;
    }
    out << "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out << ",\n";
      first = false;
      out << pad << Json(it.key()).dump() << ": ";
      writeValue(out, it.value(), depth + 1);
    }
    out << "\n" << close << "}";
  } else if (j.is_array()) {
    const bool flat = std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
    if (j.empty()) {
      out << "[]";
    } else if (flat && j.size() <= 4) {
      out << "[";
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (i) out << ", ";
        writeValue(out, j[i], depth + 1);
      }
      out << "]";
    } else if (flat) {
      // Long number lists (mesh triangles) in rows of twelve.
      out << "[\n";
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (i % 12 == 0) out << (i ? ",\n" : "") << pad;
        else out << ", ";
        writeValue(out, j[i], depth + 1);
      }
      out << "\n" << close << "]";
    } else {
      out << "[\n";
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (i) out << ",\n";
        out << pad;
        writeValue(out, j[i], depth + 1);
      }
      out << "\n" << close << "]";
    }
  } else if (j.is_number()) {
    out << number(j);
  } else {
    out << j.dump();
  }
}

}  // namespace

std::string writeScene(const Json& j) {
  std::ostringstream out;
  writeValue(out, j, 0);
  out << "\n";
  return out.str();
}

}  // namespace wr::level
